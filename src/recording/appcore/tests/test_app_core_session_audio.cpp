#include "platform/testing/test_registry.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_scheduler.h"
#include "recording/appcore/app_core_session_audio.h"
#include "recording/appcore/mc_audio_level_normalizer.h"
#include "settings/store/app_settings.h"

#include <QThread>
#include <QtTest>
#include <memory>

namespace {

struct SessionAudioRig {
  TestEnvironment::IsolatedHome home;
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  std::unique_ptr<AppSettings> settings = std::make_unique<AppSettings>(*defaults, center, scheduler);

  SessionAudioRig(const QString& engine, const QString& mode, const QString& uid) {
    settings->setRecordingEngine(engine);
    settings->setAppCoreAudioCaptureMode(mode);
    settings->setAppCorePerAppAudioInputDeviceUID(uid);
  }
};

// The devices this test's sound server would list.
std::optional<AudioInputDevice> sessionAudioDevices(const QString& uid) {
  if (uid == QLatin1String("quillora_null.monitor"))
    return AudioInputDevice{uid, QStringLiteral("Monitor of Null Output"), AudioInputDevice::Type::external, true, false};
  if (uid == QLatin1String("video-only"))
    return AudioInputDevice{uid, QStringLiteral("Capture card"), AudioInputDevice::Type::external, false, false};
  return std::nullopt;
}

}  // namespace

class AppCoreSessionAudioTest : public QObject {
  Q_OBJECT

 private slots:
  void failuresCarryTheirMessage_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("another engine") << "sc" << "quillora_null.monitor"
                                    << "Internal: session builder called for non-AppCore engine" << QString();
    QTest::newRow("only white space") << "appcore" << "  \n"
                                      << "Choose an audio input device in Settings → Recording → Application Audio Capture"
                                      << "❌ AppCore Per-App Audio validation failed: no input device selected";
    QTest::newRow("unknown device")
        << "appcore" << "gone"
        << "The selected audio input device is not available. Open Settings → Recording, pick another device under "
           "Per-App Audio, or press Refresh."
        << "❌ AppCore Per-App Audio validation failed: AVCapture could not resolve uniqueID=gone";
    QTest::newRow("no audio") << "appcore" << " video-only" << "The selected device does not provide an audio stream."
                              << QString();
  }
  void failuresCarryTheirMessage() {
    QFETCH(QString, engine);
    QFETCH(QString, uid);
    QFETCH(QString, message);
    QFETCH(QString, logLine);
    SessionAudioRig rig(engine, QStringLiteral("perAppAudio"), uid);
    LogCapture log;
    const auto built = AppCoreSessionAudioBuilder::buildSessionAudio(*rig.settings, MobilityCoreOptions(), &sessionAudioDevices);
    QVERIFY(!built);
    const PlatformError* error = built.failure().platformError();
    QVERIFY(error);
    QCOMPARE(error->domain, QStringLiteral("AppCoreSessionAudio"));
    QCOMPARE(error->code, 1);
    QVERIFY2(error->localizedDescription.startsWith(message), qPrintable(error->localizedDescription));
    QVERIFY(!error->localizedDescription.contains(QStringLiteral("Audio MIDI")));
    if (!logLine.isEmpty()) QVERIFY(log.hasLine(logLine));
  }

  void aTrimmedIdentifierFindsTheDeviceAsItReportsItself() {
    SessionAudioRig rig(QStringLiteral("appcore"), QStringLiteral("perAppAudio"), QStringLiteral(" quillora_null.monitor "));
    LogCapture log;
    const auto built = AppCoreSessionAudioBuilder::buildSessionAudio(*rig.settings, MobilityCoreOptions(), &sessionAudioDevices);
    QVERIFY(built);
    QCOMPARE(built.value().mode, AppCoreAudioCaptureMode::perAppAudio);
    QVERIFY(built.value().perAppAudio());
    QCOMPARE(built.value().perAppAudio()->captureDeviceUniqueID, QStringLiteral("quillora_null.monitor"));
    QCOMPARE(built.value().perAppAudio()->captureDeviceLocalizedName, QStringLiteral("Monitor of Null Output"));
    QVERIFY(log.containsInOrder({QStringLiteral("🔊 AppCore: Per-App Audio selected — validating external audio input device"),
                                 QStringLiteral("🔊 AppCore Per-App Audio validation passed — input=Monitor of Null Output "
                                                "uid=quillora_null.monitor")}));
  }

  void fullSystemPlansCarryTheOptionsFormat_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("audioOnly");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("audio only ignores per-app") << "perAppAudio" << true
                                                << "🔊 AppCore: Audio-only recording session — microphone only";
    QTest::newRow("full system") << "fullSystemAudio" << false
                                 << "🔊 AppCore: Full System Audio recording session — ScreenCaptureKit application audio";
    QTest::newRow("unknown mode") << "PerAppAudio" << false
                                  << "🔊 AppCore: Full System Audio recording session — ScreenCaptureKit application audio";
  }
  void fullSystemPlansCarryTheOptionsFormat() {
    QFETCH(QString, mode);
    QFETCH(bool, audioOnly);
    QFETCH(QString, logLine);
    SessionAudioRig rig(QStringLiteral("appcore"), mode, QString());
    MobilityCoreOptions options;
    options.audioOnly = audioOnly;
    options.audioSampleRate = 44100;
    options.audioBitrate = 128000;
    LogCapture log;
    const auto first = AppCoreSessionAudioBuilder::buildSessionAudio(*rig.settings, options, &sessionAudioDevices);
    QThread::msleep(3);
    const auto second = AppCoreSessionAudioBuilder::buildSessionAudio(*rig.settings, options, &sessionAudioDevices);
    QVERIFY(first && second);
    QCOMPARE(first.value().mode, AppCoreAudioCaptureMode::fullSystemAudio);
    const auto* format = std::get_if<FullSystemAudioConfiguration>(&first.value().configuration);
    QVERIFY(format);
    QCOMPARE(format->audioSampleRate, 44100.0);
    QCOMPARE(format->audioBitrate, qint64(128000));
    QVERIFY(first.value().createdAt < second.value().createdAt);
    QVERIFY(log.hasLine(logLine));
  }

  void meterShapingTriplesAndClamps() {
    MCAudioLevelNormalizer normalizer(48000);
    // A normaliser that wants gain 1 for this pair: it leaves the samples as they are.
    normalizer.attackCoeff = 0;
    normalizer.targetPeakLevel = 0.5f;
    normalizer.targetAverageLevel = 10;
    const std::vector<float> shaped = shapeMonitorSamples({0.2f, -0.5f, 0.4f}, normalizer);
    QCOMPARE(shaped.size(), size_t(3));
    QCOMPARE(shaped[0], 0.6f);
    QCOMPARE(shaped[1], -1.0f);
    QCOMPARE(shaped[2], 1.0f);
    QVERIFY(shapeMonitorSamples({}, normalizer).empty());
  }
};

QUILLORA_TEST_MAIN(AppCoreSessionAudioTest)
#include "test_app_core_session_audio.moc"
