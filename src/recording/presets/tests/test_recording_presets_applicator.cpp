#include "platform/testing/test_registry.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/test_scheduler.h"
#include "recording/engine/core/recording_integration_bridge.h"
#include "recording/manager/recording_manager.h"
#include "recording/manager/recording_manager_environment.h"
#include "settings/store/app_settings.h"
#include "recording/presets/recording_preset_applicator.h"
#include "recording/presets/recording_preset_catalog.h"
#include "recording/presets/recording_preset_lists.h"
#include "recording/presets/recording_quick_setup_baseline_store.h"

#include <QJsonDocument>
#include <QtTest>
#include <cstdlib>
#include <memory>

namespace {

// The pending targets the pickers leave for the next start, written down.
struct PendingTargetsBridge final : RecordingIntegrationBridge {
  QStringList pending;
  void setRecordingParameters(const QString&, bool, RecordingStartCompletion) override {}
  void setOptions(const MobilityCoreOptions&) override {}
  void prepareAllDisplaysAudio(const MobilityCoreCaptureMode&, std::function<void()> done) override { done(); }
  MobilityCoreCaptureEngine& engine() override { std::abort(); }
  void clearFileNameSegmentOverride() override {}
  void stop(RecordingStopCompletion) override {}
  bool hasFinalizingWork() const override { return false; }
  void setPendingWindowID(quint32 id) override { pending << QStringLiteral("window:%1").arg(id); }
  void setPendingRegion(const QRectF&, quint32 id) override { pending << QStringLiteral("region:%1").arg(id); }
  void setPendingMultiWindowIDs(const std::vector<quint32>& ids, int) override {
    pending << QStringLiteral("windows:%1").arg(ids.size());
  }
  void setPendingMultiRegionTargets(const std::vector<RegionTarget>& regions, int) override {
    pending << QStringLiteral("regions:%1").arg(regions.size());
  }
  void setPendingDisplay(quint32, const std::optional<QString>&) override {}
  void clearPendingTargets() override { pending.clear(); }
};

// Private settings and a manager whose pickers answer at once.
struct ApplicatorRig {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  std::unique_ptr<AppSettings> settings = std::make_unique<AppSettings>(*defaults, center, scheduler);
  PendingTargetsBridge bridge;
  std::unique_ptr<RecordingManager> manager;
  QStringList posted;  // "RecordingConfigChanged" and every setting change, in order
  std::optional<quint32> windowAnswer = 42;

  ApplicatorRig() {
    RecordingManagerEnvironment env;
    env.settings = settings.get();
    env.scheduler = &scheduler;
    env.integration = &bridge;
    env.presentWindowRecordingPicker = [this](bool, std::function<void(std::optional<quint32>)> done) {
      done(windowAnswer);
    };
    env.startRegionSelection = [](std::function<void(std::optional<RecordingManagerEnvironment::RegionPick>)> done) {
      done(RecordingManagerEnvironment::RegionPick{7, QRectF(0, 0, 10, 10)});
    };
    manager = std::make_unique<RecordingManager>(center, env);
    settings->setRecordingEngine(QStringLiteral("sc"));
    settings->setDisplayMode(QStringLiteral("single"));
    settings->setRecordingTarget(QStringLiteral("main"));
    settings->setMobilityCoreRecordingQuality(QStringLiteral("Low"));
    settings->setRecordMicrophone(false);
    settings->setShowCursorInRecording(false);
    center.addObserver(QStringLiteral("RecordingConfigChanged"), [this](const Notification&) { posted << "config"; });
    QObject::connect(settings.get(), &AppSettings::settingChanged, [this](SettingId) { posted << "write"; });
  }
  ~ApplicatorRig() { RecordingQuickSetupBaselineStore::endSession(*defaults); }
  RecordingSetupPreset preset(const char* id, RecordingPresetEngine engine = RecordingPresetEngine::mobilityCore) {
    return *RecordingPresetCatalog::preset(QString::fromLatin1(id), engine);
  }
};

}  // namespace

class RecordingPresetsApplicatorTest : public QObject {
  Q_OBJECT

 private slots:
  // One baseline for three applies; the last write is followed by the announcement; the active
  // preset is the first offered one with the same setup.
  void applyWritesThePresetOnce() {
    ApplicatorRig rig;
    LogCapture log;
    const auto action = RecordingPresetApplicator::apply(rig.preset("mc_window"), RecordingPresetEngine::mobilityCore,
                                                         *rig.settings, *rig.manager);
    QCOMPARE(action, std::optional(RecordingPresetPostApplyAction::selectWindow));
    QCOMPARE(rig.settings->mobilityCoreRecordingQuality(), QStringLiteral("High"));
    QCOMPARE(rig.settings->recordingTarget(), QStringLiteral("window"));
    QVERIFY(rig.settings->recordMicrophone());
    QVERIFY(rig.settings->showCursorInRecording());
    QCOMPARE(rig.defaults->stringOr(QStringLiteral("LastMobilityCorePresetID"), {}), QStringLiteral("mc_window"));
    QCOMPARE(rig.posted.last(), QStringLiteral("config"));
    QCOMPARE(RecordingPresetApplicator::activePresetID(*rig.settings, RecordingPresetEngine::mobilityCore, false),
             std::optional<QString>(QStringLiteral("mc_window_demo")));
    for (const char* id : {"mc_light", "mc_clean"})
      RecordingPresetApplicator::apply(rig.preset(id), RecordingPresetEngine::mobilityCore, *rig.settings, *rig.manager);
    QCOMPARE(log.count(QStringLiteral("📸 RecordingQuickSetupBaselineStore: Captured session snapshot for mobilityCore_single")), 1);
    QVERIFY(!RecordingQuickSetupBaselineStore::currentSettingsMatchBaseline(*rig.settings, RecordingPresetEngine::mobilityCore));

    // Restore brings back the settings from before the first apply and forgets the preset.
    rig.bridge.pending = {QStringLiteral("window:1")};
    QCOMPARE(RecordingPresetApplicator::resetToBaseline(RecordingPresetEngine::mobilityCore, *rig.settings, *rig.manager),
             std::optional(RecordingPresetPostApplyAction::none));
    QCOMPARE(rig.settings->mobilityCoreRecordingQuality(), QStringLiteral("Low"));
    QCOMPARE(rig.settings->recordingTarget(), QStringLiteral("main"));
    QVERIFY(!rig.settings->recordMicrophone());
    QVERIFY(!rig.settings->showCursorInRecording());
    QVERIFY(!rig.defaults->hasStoredValue(QStringLiteral("LastMobilityCorePresetID")));
    QVERIFY(rig.bridge.pending.isEmpty());  // a display baseline drops the picked window
    QVERIFY(RecordingQuickSetupBaselineStore::currentSettingsMatchBaseline(*rig.settings, RecordingPresetEngine::mobilityCore));
  }

  // A user's own "Ultra" on screens below 4K and the preset they last chose come back exactly as
  // they were, and only then do the settings read as matching the snapshot.
  void restoreIsExact() {
    ApplicatorRig rig;
    rig.settings->setMobilityCoreRecordingQuality(QStringLiteral("Ultra"));
    rig.settings->setLastMobilityCorePresetID(QStringLiteral("mc_tutorial"));
    RecordingPresetApplicator::apply(rig.preset("mc_window"), RecordingPresetEngine::mobilityCore, *rig.settings,
                                     *rig.manager);
    QCOMPARE(rig.settings->lastMobilityCorePresetID(), std::optional<QString>(QStringLiteral("mc_window")));
    QVERIFY(!RecordingQuickSetupBaselineStore::currentSettingsMatchBaseline(*rig.settings, RecordingPresetEngine::mobilityCore));

    // Ultra written back as High, or the remembered preset lost, is no match.
    rig.settings->setMobilityCoreRecordingQuality(QStringLiteral("High"));
    rig.settings->setRecordingTarget(QStringLiteral("main"));
    rig.settings->setRecordMicrophone(false);
    rig.settings->setShowCursorInRecording(false);
    rig.settings->setLastMobilityCorePresetID(QStringLiteral("mc_tutorial"));
    if (!connectedDisplayIsAtLeast4K())
      QVERIFY(!RecordingQuickSetupBaselineStore::currentSettingsMatchBaseline(*rig.settings, RecordingPresetEngine::mobilityCore));
    rig.settings->setMobilityCoreRecordingQuality(QStringLiteral("Ultra"));
    rig.settings->setLastMobilityCorePresetID(std::nullopt);
    QVERIFY(!RecordingQuickSetupBaselineStore::currentSettingsMatchBaseline(*rig.settings, RecordingPresetEngine::mobilityCore));

    RecordingPresetApplicator::apply(rig.preset("mc_window"), RecordingPresetEngine::mobilityCore, *rig.settings,
                                     *rig.manager);
    RecordingPresetApplicator::resetToBaseline(RecordingPresetEngine::mobilityCore, *rig.settings, *rig.manager);
    QCOMPARE(rig.settings->mobilityCoreRecordingQuality(), QStringLiteral("Ultra"));
    QCOMPARE(rig.settings->lastMobilityCorePresetID(), std::optional<QString>(QStringLiteral("mc_tutorial")));
    QCOMPARE(rig.settings->recordingTarget(), QStringLiteral("main"));
    QVERIFY(RecordingQuickSetupBaselineStore::currentSettingsMatchBaseline(*rig.settings, RecordingPresetEngine::mobilityCore));
  }

  // Refused while the camera window is open: nothing written, no baseline, the caller alerts.
  void refusalsAndMismatchesWriteNothing() {
    ApplicatorRig rig;
    rig.manager->setCameraCoreWindowVisible(true);
    QVERIFY(!RecordingPresetApplicator::apply(rig.preset("mc_window"), RecordingPresetEngine::mobilityCore,
                                              *rig.settings, *rig.manager));
    QVERIFY(!RecordingPresetApplicator::resetToBaseline(RecordingPresetEngine::mobilityCore, *rig.settings, *rig.manager));
    QCOMPARE(rig.settings->recordingTarget(), QStringLiteral("main"));
    QVERIFY(!RecordingQuickSetupBaselineStore::hasRecordedBaseline(RecordingPresetEngine::mobilityCore, QStringLiteral("single")));
    rig.manager->setCameraCoreWindowVisible(false);

    QCOMPARE(RecordingPresetApplicator::apply(rig.preset("ac_meeting", RecordingPresetEngine::appCore),
                                              RecordingPresetEngine::appCore, *rig.settings, *rig.manager),
             std::optional(RecordingPresetPostApplyAction::none));
    QVERIFY(!rig.posted.contains(QStringLiteral("config")));

    LogCapture log;
    QCOMPARE(RecordingPresetApplicator::resetToBaseline(RecordingPresetEngine::mobilityCore, *rig.settings, *rig.manager),
             std::optional(RecordingPresetPostApplyAction::none));
    QVERIFY(log.contains(QStringLiteral("⚠️ RecordingPresetApplicator: Reset skipped — missing or invalid baseline")));

    RecordingAlertPresenter alerts;
    RecordingPresetApplicator::showCannotChangeSetupAlert();
    QCOMPARE(alerts.alerts.size(), 1);
    QCOMPARE(alerts.alerts[0].title, QStringLiteral("Cannot Change Setup"));
    QCOMPARE(alerts.alerts[0].buttonTitles(), QStringList{"OK"});
  }

  // AppCore: the target is checked against the audio mode in force before the preset.
  void appCorePresetsWriteTheirAudioMode() {
    ApplicatorRig rig;
    rig.settings->setRecordingEngine(QStringLiteral("appcore"));
    rig.settings->setAppCoreAudioCaptureMode(QStringLiteral("fullSystemAudio"));
    RecordingPresetApplicator::apply(rig.preset("ac_per_app", RecordingPresetEngine::appCore),
                                     RecordingPresetEngine::appCore, *rig.settings, *rig.manager);
    QCOMPARE(rig.settings->recordingTarget(), QStringLiteral("main"));
    QCOMPARE(rig.settings->appCoreAudioCaptureMode(), QStringLiteral("perAppAudio"));
    QCOMPARE(rig.settings->lastAppCorePresetID(), std::optional<QString>(QStringLiteral("ac_per_app")));
    const auto baseline =
        RecordingQuickSetupBaselineStore::recordedBaseline(RecordingPresetEngine::appCore, QStringLiteral("single"));
    QVERIFY(baseline);
    QCOMPARE(baseline->appCoreAudioCaptureMode, std::optional<QString>(QStringLiteral("fullSystemAudio")));
  }

  // A display-mode switch in the session records a second baseline; the first stays.
  void baselinesArePerEngineAndDisplayMode() {
    ApplicatorRig rig;
    RecordingQuickSetupBaselineStore::beginSessionIfNeeded();
    RecordingQuickSetupBaselineStore::captureIfNeeded(*rig.settings, RecordingPresetEngine::mobilityCore);
    rig.settings->setDisplayMode(QStringLiteral("multi"));
    rig.settings->setRecordingTarget(QStringLiteral("all"));
    RecordingQuickSetupBaselineStore::captureIfNeeded(*rig.settings, RecordingPresetEngine::mobilityCore);
    QCOMPARE(RecordingQuickSetupBaselineStore::recordedBaseline(RecordingPresetEngine::mobilityCore, QStringLiteral("multi"))->target,
             QStringLiteral("all"));
    QCOMPARE(RecordingQuickSetupBaselineStore::recordedBaseline(RecordingPresetEngine::mobilityCore, QStringLiteral("single"))->target,
             QStringLiteral("main"));
    rig.defaults->set(QStringLiteral("QuickSetupBaseline_appCore_multi"), QStringLiteral("old"));
    RecordingQuickSetupBaselineStore::endSession(*rig.defaults);
    QVERIFY(!RecordingQuickSetupBaselineStore::hasRecordedBaseline(RecordingPresetEngine::mobilityCore, QStringLiteral("single")));
    QVERIFY(!rig.defaults->hasStoredValue(QStringLiteral("QuickSetupBaseline_appCore_multi")));

    const auto read = [](const char* json) {
      return RecordingQuickSetupBaseline::fromJson(QJsonDocument::fromJson(QByteArray(json)).object());
    };
    const auto withMode = read("{\"quality\":\"High\",\"target\":\"main\",\"recordMicrophone\":true,\"showCursor\":false,"
                               "\"displayMode\":\"multi\"}");
    QVERIFY(withMode && !withMode->appCoreAudioCaptureMode);
    QCOMPARE(RecordingQuickSetupBaseline::fromJson(withMode->toJson()), withMode);
    QVERIFY(!read("{\"quality\":\"High\",\"target\":\"main\",\"recordMicrophone\":true}"));
  }

  // After-apply pickers: a pick becomes the pending target, a cancel leaves it.
  void postApplyActionsPickPendingTargets() {
    ApplicatorRig rig;
    RecordingPresetApplicator::performPostApplyAction(RecordingPresetPostApplyAction::none, *rig.manager);
    QVERIFY(rig.bridge.pending.isEmpty());
    RecordingPresetApplicator::performPostApplyAction(RecordingPresetPostApplyAction::selectWindow, *rig.manager);
    RecordingPresetApplicator::performPostApplyAction(RecordingPresetPostApplyAction::selectRegion, *rig.manager);
    QCOMPARE(rig.bridge.pending, (QStringList{"window:42", "region:7"}));
    rig.windowAnswer = std::nullopt;
    RecordingPresetApplicator::performPostApplyAction(RecordingPresetPostApplyAction::selectWindow, *rig.manager);
    QCOMPARE(rig.bridge.pending.size(), 2);
    QVERIFY(!rig.manager->isRecording());
  }
};

QUILLORA_TEST_MAIN(RecordingPresetsApplicatorTest)
#include "test_recording_presets_applicator.moc"
