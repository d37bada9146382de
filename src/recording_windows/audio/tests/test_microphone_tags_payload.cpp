#include "platform/testing/test_registry.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/uuid.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"
#include "recording_windows/audio/per_app_audio_microphone_tags_binding.h"
#include "recording_windows/audio/per_app_audio_microphone_tags_payload.h"

#include <QSignalSpy>
#include <QtTest>
#include <cmath>
#include <limits>
#include <memory>

namespace {

const QString kTagsKey = QStringLiteral("Quillora.AppCore.PerAppAudio.MicrophoneTags.v1");

QByteArray tagsJson(const char* text) { return QByteArray(text); }

PerAppAudioMicrophoneTagsPayload twoTagPayload() {
  PerAppAudioMicrophoneTagsPayload payload;
  payload.addTag(QStringLiteral("Built-in"), Qt::red);
  payload.addTag(QStringLiteral("Virtual"), Qt::blue);
  return payload;
}

}  // namespace

class MicrophoneTagsPayloadTest : public QObject {
  Q_OBJECT

 private slots:
  void decodingIsAllOrNothing_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QStringList>("deviceATags");
    QTest::addColumn<int>("devices");
    const char* color = "{\"r\":1,\"g\":0,\"b\":0,\"a\":1}";
    const QByteArray defs = QByteArray("{\"definitions\":[{\"id\":\"T1\",\"title\":\"One\",\"color\":") + color +
                            "},{\"id\":\"T2\",\"title\":\"Two\",\"color\":" + color + "}],";
    QTest::newRow("valid") << defs + "\"deviceTagIDs\":{\"a\":[\"T2\",\"T1\"]}}" << true << QStringList{"T2", "T1"} << 1;
    QTest::newRow("no deviceTagIDs") << tagsJson("{\"definitions\":[]}") << false << QStringList{} << 0;
    QTest::newRow("colour without a")
        << tagsJson("{\"definitions\":[{\"id\":\"T\",\"title\":\"x\",\"color\":{\"r\":1,\"g\":0,\"b\":0}}],\"deviceTagIDs\":{}}")
        << false << QStringList{} << 0;
    QTest::newRow("not json") << tagsJson("garbage") << false << QStringList{} << 0;
    QTest::newRow("duplicate and undefined ids pruned")
        << defs + "\"deviceTagIDs\":{\"a\":[\"T1\",\"ghost\",\"T1\"],\"b\":[\"ghost\"]}}" << true << QStringList{"T1"} << 1;
    QTest::newRow("extra keys ignored") << defs + "\"deviceTagIDs\":{\"a\":[\"T1\"]},\"later\":3}" << true
                                        << QStringList{"T1"} << 1;
  }
  void decodingIsAllOrNothing() {
    QFETCH(QByteArray, json);
    QFETCH(bool, readable);
    QFETCH(QStringList, deviceATags);
    QFETCH(int, devices);
    const std::optional<PerAppAudioMicrophoneTagsPayload> payload = PerAppAudioMicrophoneTagsPayload::decode(json);
    QCOMPARE(payload.has_value(), readable);
    if (!payload) return;
    QCOMPARE(payload->deviceTagIDs.value(QStringLiteral("a")), deviceATags);
    QCOMPARE(payload->deviceTagIDs.size(), devices);
    QCOMPARE(PerAppAudioMicrophoneTagsPayload::decode(payload->encode()), payload);
  }

  void colourComponentsAreClamped() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QCOMPARE(PerAppAudioMicrophoneTagColorComponents::clamped(1.2, -0.1, nan, 0.5),
             (PerAppAudioMicrophoneTagColorComponents{1, 0, 0, 0.5}));
    // A wide-range colour as a colour picker may hand it over.
    const PerAppAudioMicrophoneTagColorComponents wide =
        PerAppAudioMicrophoneTagColorComponents::fromColor(QColor::fromRgbF(1.3f, 0.5f, -0.2f, 1.0f));
    QCOMPARE(wide.r, 1.0);
    QCOMPARE(wide.b, 0.0);
    QVERIFY(std::abs(wide.g - 0.5) < 1e-6);
  }

  void operationsKeepAssignmentsConsistent() {
    PerAppAudioMicrophoneTagsPayload payload;
    payload.addTag(QStringLiteral("  Built-in  "), Qt::red);
    payload.addTag(QStringLiteral(" \n\t "), Qt::red);
    QCOMPARE(payload.definitions.size(), 1);
    QCOMPARE(payload.definitions[0].title, QStringLiteral("Built-in"));
    QVERIFY(Uuid::isValid(payload.definitions[0].id));
    QCOMPARE(payload.definitions[0].id, payload.definitions[0].id.toUpper());
    payload.addTag(QStringLiteral("Virtual"), Qt::blue);
    const QString builtIn = payload.definitions[0].id;
    const QString virt = payload.definitions[1].id;

    payload.setTagAssigned(builtIn, QStringLiteral("mic"), true);
    payload.setTagAssigned(virt, QStringLiteral("mic"), true);
    payload.setTagAssigned(builtIn, QStringLiteral("other"), true);
    // Off and on again: last in the device's order.
    payload.setTagAssigned(builtIn, QStringLiteral("mic"), false);
    payload.setTagAssigned(builtIn, QStringLiteral("mic"), true);
    QCOMPARE(payload.deviceTagIDs.value(QStringLiteral("mic")), (QStringList{virt, builtIn}));
    // An undefined id is undone at once; a lookup does not trim.
    payload.setTagAssigned(QStringLiteral("ghost"), QStringLiteral("mic"), true);
    QCOMPARE(payload.tags(QStringLiteral("mic")).size(), 2);
    QVERIFY(payload.tags(QStringLiteral(" mic ")).isEmpty());
    // Turning off a device's last tag drops the device.
    payload.setTagAssigned(builtIn, QStringLiteral("other"), false);
    QVERIFY(!payload.deviceTagIDs.contains(QStringLiteral("other")));
    // Deleting a tag leaves every device it was on.
    payload.setTagAssigned(builtIn, QStringLiteral("other"), true);
    payload.deleteTag(builtIn);
    QCOMPARE(payload.deviceTagIDs.value(QStringLiteral("mic")), QStringList{virt});
    QVERIFY(!payload.deviceTagIDs.contains(QStringLiteral("other")));
    QCOMPARE(payload.definitions.size(), 1);

    // A definition's own id, passed as it stands, deletes that tag alone.
    payload.addTag(QStringLiteral("USB"), Qt::green);
    payload.setTagAssigned(payload.definitions[1].id, QStringLiteral("mic"), true);
    payload.deleteTag(payload.definitions[0].id);
    QCOMPARE(payload.definitions.size(), 1);
    QCOMPARE(payload.tags(QStringLiteral("mic")).size(), 1);
  }

  // The store keeps the bytes; an equal payload writes nothing, and tags that could not be read
  // are kept aside before the first save replaces them.
  void theBindingWritesOnlyChangesAndKeepsUnreadableTags() {
    std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
    defaults->set(kTagsKey, QByteArray("{\"definitions\":[]}"));
    NotificationCenter center;
    TestScheduler scheduler;
    AppSettings settings(*defaults, center, scheduler);
    PerAppAudioMicrophoneTagsBinding binding(settings);
    QVERIFY(binding.payload().definitions.isEmpty());
    QSignalSpy changed(&binding, &PerAppAudioMicrophoneTagsBinding::changed);

    LogCapture log;
    binding.edit([](PerAppAudioMicrophoneTagsPayload& p) { p.addTag(QStringLiteral("Built-in"), Qt::red); });
    QCOMPARE(changed.count(), 1);
    QCOMPARE(defaults->dataValue(PerAppAudioMicrophoneTagsBinding::unreadableKey()),
             std::optional<QByteArray>(QByteArray("{\"definitions\":[]}")));
    QVERIFY(log.contains(QStringLiteral("⚠️ PerAppAudioMicrophoneTagsPayload: Stored microphone tags could not be read")));
    const QByteArray saved = defaults->dataValue(kTagsKey).value_or(QByteArray());
    QCOMPARE(PerAppAudioMicrophoneTagsPayload::decode(saved), binding.payload());

    // Assigning twice: the second write is equal and stores nothing.
    const QString id = binding.payload().definitions[0].id;
    binding.edit([&](PerAppAudioMicrophoneTagsPayload& p) { p.setTagAssigned(id, QStringLiteral("mic"), true); });
    QCOMPARE(changed.count(), 2);
    defaults->remove(kTagsKey);
    binding.edit([&](PerAppAudioMicrophoneTagsPayload& p) { p.setTagAssigned(id, QStringLiteral("mic"), true); });
    QCOMPARE(changed.count(), 2);
    QVERIFY(!defaults->hasStoredValue(kTagsKey));

    // Another binding over the same store sees every change.
    PerAppAudioMicrophoneTagsBinding other(settings);
    binding.edit([&](PerAppAudioMicrophoneTagsPayload& p) { p.deleteTag(id); });
    QVERIFY(other.payload().definitions.isEmpty());
    QVERIFY(other.payload().deviceTagIDs.isEmpty());
  }

  void aReadableStoreIsNotSetAside() {
    std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
    defaults->set(kTagsKey, twoTagPayload().encode());
    NotificationCenter center;
    TestScheduler scheduler;
    AppSettings settings(*defaults, center, scheduler);
    PerAppAudioMicrophoneTagsBinding binding(settings);
    QCOMPARE(binding.payload().definitions.size(), 2);
    binding.edit([](PerAppAudioMicrophoneTagsPayload& p) { p.addTag(QStringLiteral("USB"), Qt::green); });
    QVERIFY(!defaults->hasStoredValue(PerAppAudioMicrophoneTagsBinding::unreadableKey()));
    QCOMPARE(PerAppAudioMicrophoneTagsPayload::decode(*defaults->dataValue(kTagsKey))->definitions.size(), 3);
  }
};

QUILLORA_TEST_MAIN(MicrophoneTagsPayloadTest)
#include "test_microphone_tags_payload.moc"
