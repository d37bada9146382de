// Remembered preset identifiers, the quality of the current engine and camera size presets.

#include "platform/testing/test_registry.h"
#include "fixtures/settings_fixture.h"

#include "settings/store/recording_presets_store.h"
#include "settings/store/recording_setup_preset_catalog.h"

#include <QTest>

namespace {

struct CatalogueDouble final : RecordingSetupPresetCatalog {
  QStringList mobilityCore;
  QStringList appCore;
  CatalogueDouble() { install(this); }
  ~CatalogueDouble() override { install(nullptr); }
  bool isKnownID(const QString& id, bool forAppCore) const override {
    return (forAppCore ? appCore : mobilityCore).contains(id);
  }
};

}  // namespace

class RecordingPresetsStoreTest : public QObject {
  Q_OBJECT

 private slots:
  void presetCleanupAtLoad_data() {
    QTest::addColumn<bool>("withCatalogue");
    QTest::addColumn<QVariant>("storedMobilityCore");
    QTest::addColumn<QVariant>("storedAppCore");
    QTest::addColumn<QVariant>("mobilityCore");  // invalid: forgotten, key removed
    QTest::addColumn<QVariant>("appCore");

    const QVariant none;
    QTest::newRow("renamed preset follows its new name")
        << true << QVariant("mc_smooth") << none << QVariant("mc_window_demo") << none;
    QTest::newRow("known identifiers stay") << true << QVariant("mc_window_demo") << QVariant("ac_meeting")
                                            << QVariant("mc_window_demo") << QVariant("ac_meeting");
    QTest::newRow("an AppCore identifier known only to MobilityCore goes")
        << true << none << QVariant("mc_window_demo") << none << none;
    QTest::newRow("unknown MobilityCore identifier goes") << true << QVariant("mc_gone") << none << none << none;
    QTest::newRow("without a catalogue nothing is forgotten")
        << false << QVariant("mc_smooth") << QVariant("anything") << QVariant("mc_window_demo") << QVariant("anything");
  }

  void presetCleanupAtLoad() {
    QFETCH(bool, withCatalogue);
    QFETCH(QVariant, storedMobilityCore);
    QFETCH(QVariant, storedAppCore);
    QFETCH(QVariant, mobilityCore);
    QFETCH(QVariant, appCore);
    std::optional<CatalogueDouble> catalogue;
    if (withCatalogue) {
      catalogue.emplace();
      catalogue->mobilityCore = QStringList{QStringLiteral("mc_window_demo")};
      catalogue->appCore = QStringList{QStringLiteral("ac_meeting")};
    }
    SettingsFixture f;
    f.defaults->set(QStringLiteral("LastMobilityCorePresetID"), storedMobilityCore);
    f.defaults->set(QStringLiteral("LastAppCorePresetID"), storedAppCore);
    f.defaults->set(QStringLiteral("MobilityCoreCustomPresets"), QByteArray("[]"));
    // A target that needs no correction after loading, whose write would forget the preset.
    f.defaults->set(QStringLiteral("RecordingTarget"), QStringLiteral("main"));
    f.defaults->set(QStringLiteral("LastMobilityCoreRecordingTarget"), QStringLiteral("main"));
    auto settings = f.create();

    auto asVariant = [](const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); };
    QCOMPARE(asVariant(settings->lastMobilityCorePresetID()), mobilityCore);
    QCOMPARE(asVariant(settings->lastAppCorePresetID()), appCore);
    QCOMPARE(f.stored(QStringLiteral("LastMobilityCorePresetID")), mobilityCore);
    QCOMPARE(f.stored(QStringLiteral("LastAppCorePresetID")), appCore);
    QVERIFY(!f.defaults->hasStoredValue(QStringLiteral("MobilityCoreCustomPresets")));
  }

  void effectiveQualityFollowsTheEngine_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("changed");  // the one setting that takes the new quality
    QTest::newRow("MobilityCore") << "sc" << "mobilityCoreRecordingQuality";
    QTest::newRow("AppCore") << "appcore" << "appCoreRecordingQuality";
    QTest::newRow("CameraCore") << "cameracore" << "recordingQuality";
    QTest::newRow("unknown engine text") << "future" << "recordingQuality";
  }

  void effectiveQualityFollowsTheEngine() {
    QFETCH(QString, engine);
    QFETCH(QString, changed);
    SettingsFixture f;
    f.defaults->set(QStringLiteral("RecordingEngine"), engine);
    f.defaults->set(QStringLiteral("RecordingQuality"), QStringLiteral("Medium"));
    auto settings = f.create();
    f.clearPosted();

    setEffectiveRecordingQuality(*settings, QStringLiteral("High"));
    QCOMPARE(effectiveRecordingQuality(*settings), QStringLiteral("High"));
    const QStringList all{QStringLiteral("recordingQuality"), QStringLiteral("mobilityCoreRecordingQuality"),
                          QStringLiteral("appCoreRecordingQuality")};
    for (const QString& name : all) {
      const SettingId id = *AppSettings::settingNamed(name);
      QCOMPARE(settings->value(id).toString(), name == changed ? QStringLiteral("High") : QStringLiteral("Medium"));
    }
    // An ordinary write: stored under the key of the setting that changed.
    QCOMPARE(f.writtenKeys.first(), AppSettings::keyOf(*AppSettings::settingNamed(changed)));
  }

  void cameraSizeOfPresetNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSizeF>("size");
    QTest::newRow("extra small") << "extra small" << QSizeF(160, 90);
    QTest::newRow("small") << "small" << QSizeF(240, 135);
    QTest::newRow("medium") << "medium" << QSizeF(320, 180);
    QTest::newRow("large") << "large" << QSizeF(480, 270);
    QTest::newRow("extra large") << "extra large" << QSizeF(640, 360);
    QTest::newRow("names are case-sensitive") << "Large" << QSizeF(320, 180);
    QTest::newRow("unknown") << "huge" << QSizeF(320, 180);
  }

  void cameraSizeOfPresetNames() {
    QFETCH(QString, name);
    QFETCH(QSizeF, size);
    QCOMPARE(cameraSize(name), size);
  }
};

QUILLORA_TEST_MAIN(RecordingPresetsStoreTest)
#include "test_recording_presets_store.moc"
