#include "platform/testing/test_registry.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"
#include "recording/presets/recording_preset_lists.h"
#include "settings/store/recording_setup_preset_catalog.h"

#include <QJsonDocument>
#include <QSet>
#include <QtTest>
#include <memory>

Q_DECLARE_METATYPE(RecordingPresetEngine)

namespace {

struct PresetSettingsRig {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  std::unique_ptr<AppSettings> settings = std::make_unique<AppSettings>(*defaults, center, scheduler);
};

QJsonObject presetJson(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

}  // namespace

class RecordingPresetsCatalogueTest : public QObject {
  Q_OBJECT

 private slots:
  void offeredPresetsFollowEngineDisplayAndAudio_data() {
    QTest::addColumn<RecordingPresetEngine>("engine");
    QTest::addColumn<QString>("engineValue");
    QTest::addColumn<QString>("displayMode");
    QTest::addColumn<QString>("audioMode");
    QTest::addColumn<int>("offered");
    QTest::addColumn<QList<int>>("sectionSizes");
    const auto mc = RecordingPresetEngine::mobilityCore;
    const auto ac = RecordingPresetEngine::appCore;
    QTest::newRow("sc single") << mc << "sc" << "single" << "fullSystemAudio" << 22 << QList<int>{4, 4, 7, 7};
    QTest::newRow("sc multi") << mc << "sc" << "multi" << "fullSystemAudio" << 26 << QList<int>{8, 4, 7, 7};
    QTest::newRow("sc odd mode reads single") << mc << "sc" << "triple" << "fullSystemAudio" << 22
                                              << QList<int>{4, 4, 7, 7};
    QTest::newRow("appcore single full") << ac << "appcore" << "single" << "fullSystemAudio" << 7 << QList<int>{7};
    QTest::newRow("appcore single per app") << ac << "appcore" << "single" << "perAppAudio" << 14
                                            << QList<int>{7, 7};
    QTest::newRow("appcore multi full") << ac << "appcore" << "multi" << "fullSystemAudio" << 5 << QList<int>{5};
    QTest::newRow("appcore multi per app") << ac << "appcore" << "multi" << "perAppAudio" << 12 << QList<int>{5, 7};
  }
  void offeredPresetsFollowEngineDisplayAndAudio() {
    QFETCH(RecordingPresetEngine, engine);
    QFETCH(QString, engineValue);
    QFETCH(QString, displayMode);
    QFETCH(QString, audioMode);
    QFETCH(int, offered);
    QFETCH(QList<int>, sectionSizes);
    PresetSettingsRig rig;
    rig.settings->setRecordingEngine(engineValue);
    rig.settings->setDisplayMode(displayMode);
    rig.settings->setAppCoreAudioCaptureMode(audioMode);
    const QList<RecordingSetupPreset> presets = RecordingPresetCatalog::offeredPresets(engine, *rig.settings, false);
    QCOMPARE(presets.size(), offered);
    QList<int> sizes;
    for (const auto& section : RecordingPresetCatalog::offeredPresetSections(engine, *rig.settings, false))
      sizes << section.second.size();
    QCOMPARE(sizes, sectionSizes);
    for (const RecordingSetupPreset& preset : presets) QVERIFY(preset.configuration.target != QLatin1String("webRecording"));
  }

  void theListsHoldTheirPresets() {
    const auto mc = RecordingPresetEngine::mobilityCore;
    const auto ac = RecordingPresetEngine::appCore;
    QCOMPARE(RecordingPresetCatalog::singleDisplayPresets(mc).size(), 25);
    QCOMPARE(RecordingPresetCatalog::multiDisplayPresets(mc).size(), 29);
    QCOMPARE(RecordingPresetCatalog::singleDisplayPresets(ac).size(), 14);
    QCOMPARE(RecordingPresetCatalog::multiDisplayPresets(ac).size(), 12);
    for (const auto* list : {&RecordingPresetCatalog::singleDisplayPresets(mc), &RecordingPresetCatalog::multiDisplayPresets(mc),
                             &RecordingPresetCatalog::singleDisplayPresets(ac), &RecordingPresetCatalog::multiDisplayPresets(ac)}) {
      QSet<QString> ids;
      for (const RecordingSetupPreset& preset : *list) {
        QVERIFY2(!ids.contains(preset.id), qPrintable(preset.id));
        ids.insert(preset.id);
        QVERIFY(preset.isFactory);
        // Every preset survives its own stored form.
        QCOMPARE(RecordingSetupPreset::fromJson(preset.toJson()), std::optional<RecordingSetupPreset>(preset));
      }
    }
    const RecordingSetupPreset voiceOnly = *RecordingPresetCatalog::preset(QStringLiteral("mc_multiwin_profile_voice_only"), mc);
    QCOMPARE(voiceOnly.configuration.displayMode, std::optional<QString>(QStringLiteral("single")));
    QCOMPARE(voiceOnly.configuration.postApplyAction, RecordingPresetPostApplyAction::selectMultiWindow);
    QCOMPARE(voiceOnly.configuration.recordMicrophone, std::optional<bool>(true));
    QVERIFY(!voiceOnly.configuration.showCursor);
    QCOMPARE(voiceOnly.systemImage, QStringLiteral("cursorarrow.slash"));
    const RecordingSetupPreset profile = *RecordingPresetCatalog::preset(QStringLiteral("ac_window_profile_minimal"), ac);
    QCOMPARE(profile.configuration.appCoreAudioCaptureMode, std::optional<QString>(QStringLiteral("perAppAudio")));
    QCOMPARE(profile.section, RecordingPresetSection::captureProfiles);
    QVERIFY(!RecordingPresetCatalog::preset(QStringLiteral("ac_meeting"), mc));
    QVERIFY(!RecordingPresetCatalog::preset(QStringLiteral("MC_WINDOW"), mc));
    QVERIFY(!RecordingPresetCatalog::containsPreset(std::nullopt, mc));
    QVERIFY(RecordingPresetCatalog::containsPreset(QStringLiteral("mc-web-recording-high"), mc));

    // The store's remembered ids are checked against the catalogue once it is installed.
    installRecordingSetupPresetCatalog();
    QVERIFY(RecordingSetupPresetCatalog::installed()->isKnownID(QStringLiteral("ac_meeting"), true));
    QVERIFY(!RecordingSetupPresetCatalog::installed()->isKnownID(QStringLiteral("ac_meeting"), false));
  }

  void qualityIsNormalised_data() {
    QTest::addColumn<QString>("quality");
    QTest::addColumn<bool>("atLeast4K");
    QTest::addColumn<QString>("normalised");
    QTest::newRow("spaced lower case") << " high " << false << "High";
    QTest::newRow("ultra with 4K") << "ULTRA" << true << "Ultra";
    QTest::newRow("ultra without 4K") << "ULTRA" << false << "High";
    QTest::newRow("unknown") << "best" << false << "Medium";
    QTest::newRow("empty") << "" << true << "Medium";
    QTest::newRow("low") << "\tlow\n" << false << "Low";
  }
  void qualityIsNormalised() {
    QFETCH(QString, quality);
    QFETCH(bool, atLeast4K);
    QFETCH(QString, normalised);
    QCOMPARE(RecordingPresetCatalog::normalizedQuality(quality, atLeast4K), normalised);
  }

  void storedFormIsReadStrictly() {
    const auto configuration = RecordingPresetConfiguration::fromJson(
        presetJson("{\"quality\":\"High\",\"target\":\"main\",\"showCursor\":true}"));
    QVERIFY(configuration);
    QCOMPARE(configuration->postApplyAction, RecordingPresetPostApplyAction::none);
    QVERIFY(!configuration->recordMicrophone);
    QVERIFY(!RecordingPresetConfiguration::fromJson(
        presetJson("{\"quality\":\"High\",\"target\":\"main\",\"showCursor\":true,\"postApplyAction\":\"bogus\"}")));
    QVERIFY(!RecordingPresetConfiguration::fromJson(presetJson("{\"quality\":\"High\",\"target\":\"main\"}")));
    QVERIFY(!RecordingPresetConfiguration::fromJson(
        presetJson("{\"quality\":\"High\",\"target\":\"main\",\"showCursor\":\"yes\"}")));
    const auto preset = RecordingSetupPreset::fromJson(presetJson(
        "{\"id\":\"x\",\"title\":\"X\",\"subtitle\":\"\",\"systemImage\":\"leaf\",\"isFactory\":false,"
        "\"configuration\":{\"quality\":\"Low\",\"target\":\"main\",\"showCursor\":false}}"));
    QVERIFY(preset);
    QCOMPARE(preset->visibility, RecordingPresetVisibility::always);
    QCOMPARE(preset->section, RecordingPresetSection::displaySetups);
    // An absent microphone differs from an explicit off.
    RecordingPresetConfiguration off = *configuration;
    off.recordMicrophone = false;
    QVERIFY(!(off == *configuration));
  }
};

QUILLORA_TEST_MAIN(RecordingPresetsCatalogueTest)
#include "test_recording_presets_catalogue.moc"
