// Engine and target consistency: the allowed-target table, the choice at load and the
// correction after it, engine changes (accepted and refused), the target's own checks and the
// adjustments after display-mode and audio-mode changes.

#include "platform/testing/test_registry.h"
#include "fixtures/settings_fixture.h"

#include "settings/store/allowed_recording_targets.h"
#include "settings/store/camera_power_control.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/recording_alert_presenter.h"

#include <QTest>
#include <QThread>

namespace {

struct CameraPowerDouble final : CameraPowerControl {
  QStringList calls;
  CameraPowerDouble() { install(this); }
  ~CameraPowerDouble() override { install(nullptr); }
  void setMobilityCoreCameraEnabled(bool on, const QString& reason) override {
    calls << QStringLiteral("MobilityCore %1 %2").arg(on ? "on" : "off", reason);
  }
  void setAppCoreCameraEnabled(bool on, const QString& reason) override {
    calls << QStringLiteral("AppCore %1 %2").arg(on ? "on" : "off", reason);
  }
};

std::unique_ptr<AppSettings> createWith(SettingsFixture& f, const QVariantMap& stored) {
  for (auto it = stored.cbegin(); it != stored.cend(); ++it) f.defaults->set(it.key(), it.value());
  auto settings = f.create();
  f.clearPosted();
  return settings;
}

}  // namespace

class RecordingTargetRulesTest : public QObject {
  Q_OBJECT

 private slots:
  void allowedTargetsPerEngineDisplayAndAudioMode_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("displayMode");
    QTest::addColumn<QString>("audioMode");
    QTest::addColumn<bool>("web");
    QTest::addColumn<QStringList>("expected");
    const QStringList scSingle{"main", "window", "multiWindow", "region", "multiRegion"};
    const QStringList scMulti{"main", "current", "active", "all", "window", "multiWindow", "region", "multiRegion"};
    QTest::newRow("sc single") << "sc" << "single" << "fullSystemAudio" << false << scSingle;
    QTest::newRow("sc single web") << "sc" << "single" << "perAppAudio" << true << (scSingle + QStringList{"webRecording"});
    QTest::newRow("sc multi") << "sc" << "multi" << "perAppAudio" << false << scMulti;
    QTest::newRow("sc other mode counts as several") << "sc" << "mirrored" << "fullSystemAudio" << true << (scMulti + QStringList{"webRecording"});
    QTest::newRow("appcore single full") << "appcore" << "single" << "fullSystemAudio" << true << QStringList{"main"};
    QTest::newRow("appcore single per-app") << "appcore" << "single" << "perAppAudio" << false << QStringList{"main", "window"};
    QTest::newRow("appcore multi full") << "appcore" << "multi" << "fullSystemAudio" << false << QStringList{"main", "current"};
    QTest::newRow("appcore multi per-app web ignored") << "appcore" << "multi" << "perAppAudio" << true << QStringList{"main", "current", "window"};
    QTest::newRow("cameracore") << "cameracore" << "multi" << "perAppAudio" << true << QStringList{"main"};
    QTest::newRow("unknown engine") << "obs" << "multi" << "perAppAudio" << true << QStringList{"main"};
    QTest::newRow("empty engine") << "" << "single" << "fullSystemAudio" << false << QStringList{"main"};
  }
  void allowedTargetsPerEngineDisplayAndAudioMode() {
    QFETCH(QString, engine);
    QFETCH(QString, displayMode);
    QFETCH(QString, audioMode);
    QFETCH(bool, web);
    QFETCH(QStringList, expected);
    QCOMPARE(RecordingTargetCatalog::allowedTargets(engine, displayMode, audioMode, web), expected);
  }

  void normalisingAgainstAList_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("allowed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("allowed stays") << "window" << QStringList{"main", "window"} << "window";
    QTest::newRow("main first") << "region" << QStringList{"current", "main"} << "main";
    QTest::newRow("then current") << "region" << QStringList{"window", "current"} << "current";
    QTest::newRow("then the first") << "region" << QStringList{"window", "all"} << "window";
    QTest::newRow("empty list") << "region" << QStringList{} << "main";
    QTest::newRow("empty target") << "" << QStringList{"main"} << "main";
  }
  void normalisingAgainstAList() {
    QFETCH(QString, target);
    QFETCH(QStringList, allowed);
    QFETCH(QString, expected);
    QCOMPARE(RecordingTargetCatalog::normalizedTarget(target, allowed), expected);
  }

  void selectionTargets() {
    for (const char* t : {"webRecording", "active", "window", "region", "multiWindow", "multiRegion"})
      QVERIFY2(RecordingTargetCatalog::isSelectionTarget(t), t);
    for (const char* t : {"main", "current", "all", ""}) QVERIFY2(!RecordingTargetCatalog::isSelectionTarget(t), t);
  }

  void engineAtLoad_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QVariant>("storedAfter");
    QTest::addColumn<bool>("migrationLogged");
    QTest::newRow("absent") << QVariant() << "sc" << QVariant() << false;
    QTest::newRow("empty") << QVariant("") << "sc" << QVariant("") << false;
    QTest::newRow("retired quicktime") << QVariant("quicktime") << "sc" << QVariant("sc") << true;
    QTest::newRow("appcore") << QVariant("appcore") << "appcore" << QVariant("appcore") << false;
    QTest::newRow("unknown text kept") << QVariant("obs") << "obs" << QVariant("obs") << false;
    QTest::newRow("wrong type") << QVariant(3) << "sc" << QVariant(3) << false;
  }
  void engineAtLoad() {
    QFETCH(QVariant, stored);
    QFETCH(QString, engine);
    QFETCH(QVariant, storedAfter);
    QFETCH(bool, migrationLogged);
    SettingsFixture f;
    if (stored.isValid()) f.defaults->set("RecordingEngine", stored);
    LogCapture log;
    auto settings = f.create();
    QCOMPARE(settings->recordingEngine(), engine);
    QCOMPARE(f.stored("RecordingEngine"), storedAfter);
    QCOMPARE(log.count("🔄 MIGRATION: QuickTime engine removed, migrating to MobilityCore"), migrationLogged ? 1 : 0);
    QVERIFY(log.hasLine("📥 AppSettings: Loaded recording engine preference: '" + engine + "'"));
  }

  void targetAtLoadAndAfterTheCorrection_data() {
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QString>("target");
    QTest::newRow("empty domain: current is corrected to main") << QVariantMap{} << "main";
    QTest::newRow("sc takes the remembered target") << QVariantMap{{"DisplayMode", "multi"}, {"RecordingTarget", "all"}, {"LastMobilityCoreRecordingTarget", "window"}} << "window";
    QTest::newRow("sc, empty remembered: stored") << QVariantMap{{"DisplayMode", "multi"}, {"RecordingTarget", "all"}, {"LastMobilityCoreRecordingTarget", ""}} << "all";
    QTest::newRow("appcore per-app keeps window") << QVariantMap{{"RecordingEngine", "appcore"}, {"LastAppCoreRecordingTarget", "window"}, {"Quillora.AppCore.AudioCaptureMode", "perAppAudio"}} << "window";
    QTest::newRow("appcore full audio: window becomes main") << QVariantMap{{"RecordingEngine", "appcore"}, {"LastAppCoreRecordingTarget", "window"}} << "main";
    QTest::newRow("appcore multi: remembered current") << QVariantMap{{"RecordingEngine", "appcore"}, {"DisplayMode", "multi"}} << "current";
    QTest::newRow("cameracore records main only") << QVariantMap{{"RecordingEngine", "cameracore"}, {"RecordingTarget", "region"}} << "main";
    QTest::newRow("unknown engine like cameracore") << QVariantMap{{"RecordingEngine", "obs"}, {"RecordingTarget", "window"}} << "main";
    QTest::newRow("web target without web networking") << QVariantMap{{"LastMobilityCoreRecordingTarget", "webRecording"}} << "main";
    QTest::newRow("web target with web networking") << QVariantMap{{"LastMobilityCoreRecordingTarget", "webRecording"}, {"WebRecordingNetworkEnabled", true}} << "webRecording";
  }
  void targetAtLoadAndAfterTheCorrection() {
    QFETCH(QVariantMap, stored);
    QFETCH(QString, target);
    SettingsFixture f;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) f.defaults->set(it.key(), it.value());
    auto settings = f.create();
    QCOMPARE(settings->recordingTarget(), target);
    QVERIFY(settings->allowedTargetsForSettings().contains(target));
  }

  void creatingOverAnEmptyDomainWritesTheCorrectedTarget() {
    SettingsFixture f;
    LogCapture log;
    auto settings = f.create();
    // The target correction, then the one-time Settings Windows manager default.
    QCOMPARE(f.posted, (QStringList{"RecordingConfigChanged", "AppSettingsChanged"}));
    QCOMPARE(f.stored("RecordingTarget"), QVariant("main"));
    QCOMPARE(f.stored("LastMobilityCoreRecordingTarget"), QVariant("main"));
    QVERIFY(log.hasLine("🔧 AppSettings: Post-init - Adjusted recording target to 'main'"));
    // A second launch finds nothing to correct.
    SettingsFixture g;
    g.defaults = std::move(f.defaults);
    auto again = g.create();
    QVERIFY(g.posted.isEmpty());
  }

  void leavingAndReturningToMobilityCoreKeepsItsTarget() {
    SettingsFixture f;
    auto settings = createWith(f, {{"LastMobilityCoreRecordingTarget", "region"}});
    QCOMPARE(settings->recordingTarget(), QString("region"));
    settings->setRecordingEngine("appcore");
    QCOMPARE(settings->recordingTarget(), QString("main"));
    QCOMPARE(settings->lastMobilityCoreRecordingTarget(), QString("region"));
    QCOMPARE(f.stored("LastMobilityCoreRecordingTarget"), QVariant("region"));
    QCOMPARE(f.stored("RecordingEngine"), QVariant("appcore"));
    QCOMPARE(settings->appCoreAudioCaptureEnabled(), true);
    QCOMPARE(f.posted.last(), QString("RecordingConfigChanged"));
    settings->setRecordingEngine("sc");
    QCOMPARE(settings->recordingTarget(), QString("region"));
    QCOMPARE(f.stored("RecordingTarget"), QVariant("region"));
  }

  void windowTargetSurvivesOnlyPerAppAudio_data() {
    QTest::addColumn<QString>("audioMode");
    QTest::addColumn<QString>("target");
    QTest::newRow("per-app audio") << "perAppAudio" << "window";
    QTest::newRow("full system audio") << "fullSystemAudio" << "main";
  }
  void windowTargetSurvivesOnlyPerAppAudio() {
    QFETCH(QString, audioMode);
    QFETCH(QString, target);
    SettingsFixture f;
    auto settings = createWith(f, {{"LastMobilityCoreRecordingTarget", "window"},
                                   {"Quillora.AppCore.AudioCaptureMode", audioMode}});
    settings->setRecordingEngine("appcore");
    QCOMPARE(settings->recordingTarget(), target);
  }

  void switchingToCameraCoreShowsItsCard() {
    SettingsFixture f;
    auto settings = createWith(f, {{"DisplayMode", "multi"}, {"LastMobilityCoreRecordingTarget", "multiRegion"}});
    settings->setRecordingEngine("cameracore");
    QCOMPARE(settings->recordingTarget(), QString("current"));
    QCOMPARE(settings->showCameraCoreCard(), true);
    QCOMPARE(f.posted.mid(f.posted.size() - 2), QStringList({"RecordingConfigChanged", "UISettingsChanged"}));
  }

  void engineChangeIsRefusedWhileACaptureRuns() {
    SettingsFixture f;
    FakeRecordingActivity activity;
    activity.recording = true;
    RecordingAlertPresenter alerts;
    auto settings = createWith(f, {{"RecordingEngine", "sc"}});
    LogCapture log;
    settings->setRecordingEngine("appcore");
    QCOMPARE(settings->recordingEngine(), QString("sc"));
    QCOMPARE(f.stored("RecordingEngine"), QVariant("sc"));
    QVERIFY(!f.writtenKeys.contains("RecordingEngine"));
    QVERIFY(log.hasLine("🔧 AppSettings: canChangeEngine() returned false"));
    QVERIFY(f.posted.isEmpty());  // the report follows on the main queue
    f.scheduler.runPending();
    QCOMPARE(f.posted, QStringList{"RecordingEngineChangeBlocked"});
    QCOMPARE(f.userInfos.last().value("reason").toString(),
             QString("Active engine must be stopped before changing engines"));
    QCOMPARE(alerts.titles(), QStringList{"Cannot Change Engine"});
    QCOMPARE(alerts.alerts.first().message,
             QString("Please stop all active recordings and close the CameraCore window before changing engines."));
    QVERIFY(!settings->isApplyingRecordingEngineChange);
    // Once the capture has stopped the same change goes through.
    activity.recording = false;
    settings->setRecordingEngine("appcore");
    QCOMPARE(f.stored("RecordingEngine"), QVariant("appcore"));
  }

  void rewritingTheCurrentEngineDoesNothing() {
    SettingsFixture f;
    auto settings = createWith(f, {});
    LogCapture log;
    settings->setRecordingEngine("sc");
    QVERIFY(log.hasLine("🔧 AppSettings: Engine change attempted from 'sc' to 'sc'"));
    QVERIFY(f.posted.isEmpty());
    QVERIFY(f.writtenKeys.isEmpty());
  }

  void emptyEngineBecomesMobilityCore() {
    SettingsFixture f;
    auto settings = createWith(f, {{"RecordingEngine", "appcore"}});
    settings->setRecordingEngine("");
    QCOMPARE(settings->recordingEngine(), QString("sc"));
    QCOMPARE(f.stored("RecordingEngine"), QVariant("sc"));
  }

  void engineWrittenOnAnotherThreadIsHandledOnTheMainQueue() {
    SettingsFixture f;
    auto settings = createWith(f, {});
    std::unique_ptr<QThread> worker(QThread::create([&] { settings->setRecordingEngine("cameracore"); }));
    worker->start();
    QVERIFY(worker->wait(5000));
    QCOMPARE(settings->recordingEngine(), QString("cameracore"));
    QCOMPARE(f.stored("RecordingEngine"), QVariant());
    f.scheduler.runPending();
    QCOMPARE(f.stored("RecordingEngine"), QVariant("cameracore"));
    QCOMPARE(settings->showCameraCoreCard(), true);
  }

  void appCoreTargetOutsideItsListIsReplaced() {
    SettingsFixture f;
    auto settings = createWith(f, {{"RecordingEngine", "appcore"}});
    LogCapture log;
    settings->setRecordingTarget("current");
    QCOMPARE(settings->recordingTarget(), QString("main"));
    QCOMPARE(f.stored("RecordingTarget"), QVariant("main"));
    QVERIFY(log.hasLine("🔧 AppSettings: Prevented invalid recording target for AppCore, using 'main'"));
    QCOMPARE(f.posted, QStringList{"RecordingConfigChanged"});
  }

  void emptyMobilityCoreTargetTakesTheRememberedOne() {
    SettingsFixture f;
    auto settings = createWith(f, {{"LastMobilityCoreRecordingTarget", "region"}});
    settings->setRecordingTarget("");
    QCOMPARE(settings->recordingTarget(), QString("region"));
    QCOMPARE(f.stored("RecordingTarget"), QVariant("region"));
    QCOMPARE(f.posted, QStringList({"RecordingConfigChanged", "RecordingConfigChanged"}));
  }

  void choosingASelectionTargetSwitchesTheCameraOff() {
    {
      SettingsFixture f;  // no camera subsystem: the setting itself is switched off
      auto settings = createWith(f, {{"CameraEnabled", true}, {"LastMobilityCoreRecordingTarget", "main"}});
      settings->setRecordingTarget("window");
      QCOMPARE(settings->cameraEnabled(), false);
      QCOMPARE(f.posted, QStringList({"CameraSettingsChanged", "RecordingConfigChanged"}));
    }
    SettingsFixture f;
    CameraPowerDouble camera;
    auto settings = createWith(f, {{"CameraEnabled", true}, {"LastMobilityCoreRecordingTarget", "main"}});
    settings->setRecordingTarget("window");
    settings->setRecordingTarget("region");  // between two selection targets: nothing more
    QCOMPARE(camera.calls, QStringList{"MobilityCore off SuppressedRecordingTarget"});

    SettingsFixture g;
    auto appCore = createWith(g, {{"RecordingEngine", "appcore"}, {"Quillora.AppCore.AudioCaptureMode", "perAppAudio"}});
    appCore->setAppCoreCameraEnabled(true);
    appCore->setRecordingTarget("window");
    QCOMPARE(camera.calls.last(), QString("AppCore off SuppressedRecordingTarget"));
  }

  // A recording that runs or is on its way keeps the target it started with, whoever asks: the
  // change is refused with an alert, the camera stays on and nothing is stored or posted. The
  // display mode is held as well, in its own words: taken, it would correct the target of an
  // all-displays recording to one display under it. Once nothing records, both go through.
  void aTargetChangeIsRefusedWhileARecordingRunsOrStarts_data() {
    QTest::addColumn<bool>("recording");
    QTest::addColumn<bool>("startPending");
    QTest::newRow("recording") << true << false;
    QTest::newRow("start pending") << false << true;
  }
  void aTargetChangeIsRefusedWhileARecordingRunsOrStarts() {
    QFETCH(bool, recording);
    QFETCH(bool, startPending);
    SettingsFixture f;
    FakeRecordingActivity activity;
    CameraPowerDouble camera;
    RecordingAlertPresenter alerts;
    auto settings = createWith(f, {{"DisplayMode", "multi"}, {"CameraEnabled", true}, {"LastMobilityCoreRecordingTarget", "all"}});
    activity.recording = recording;
    activity.startPending = startPending;
    settings->setRecordingTarget("region");
    settings->setRecordingTarget("window");
    QCOMPARE(settings->recordingTarget(), QString("all"));
    QVERIFY(!f.writtenKeys.contains("RecordingTarget"));
    QVERIFY(camera.calls.isEmpty());
    QVERIFY(f.posted.isEmpty());
    f.scheduler.runPending();
    QCOMPARE(alerts.titles(), QStringList{"Cannot Change Recording Target"});  // one for the turn
    settings->setDisplayMode("single");
    QCOMPARE(settings->displayMode(), QString("multi"));
    QCOMPARE(settings->recordingTarget(), QString("all"));
    QVERIFY(f.writtenKeys.isEmpty());
    QVERIFY(f.posted.isEmpty());
    f.scheduler.runPending();
    QCOMPARE(alerts.titles(), (QStringList{"Cannot Change Recording Target", "Cannot Change Display Mode"}));
    activity.recording = activity.startPending = false;
    settings->setDisplayMode("single");
    QCOMPARE(settings->recordingTarget(), QString("main"));
    settings->setRecordingTarget("region");
    QCOMPARE(f.stored("RecordingTarget"), QVariant("region"));
    QCOMPARE(camera.calls, QStringList{"MobilityCore off SuppressedRecordingTarget"});
  }

  // "Audio Only" stands in the target's place: chosen while an AppCore recording runs or starts,
  // it would take the control bar down while the screen goes on being recorded. It is refused
  // as the target is, and can be chosen again once nothing records. The audio mode is held too:
  // all system audio would take the recording off its window.
  void appCoreChoicesAreRefusedWhileAnAppCoreRecordingRunsOrStarts() {
    SettingsFixture f;
    FakeRecordingActivity activity;
    RecordingAlertPresenter alerts;
    auto settings = createWith(f, {{"RecordingEngine", "appcore"}, {"LastAppCoreRecordingTarget", "window"},
                                   {"Quillora.AppCore.AudioCaptureMode", "perAppAudio"}});
    QCOMPARE(settings->recordingTarget(), QString("window"));
    for (const bool pending : {false, true}) {
      activity.recording = !pending;
      activity.startPending = pending;
      settings->setAppCoreCaptureShape(QStringLiteral("audioOnly"));
      QCOMPARE(settings->appCoreCaptureShape(), QString("screen"));
      QVERIFY(!isAppCoreAudioOnlyCapture(*settings));
      f.scheduler.runPending();
      settings->setAppCoreAudioCaptureMode(QStringLiteral("fullSystemAudio"));
      QCOMPARE(settings->appCoreAudioCaptureMode(), QString("perAppAudio"));
      QCOMPARE(settings->recordingTarget(), QString("window"));
      f.scheduler.runPending();
    }
    QCOMPARE(alerts.titles(), (QStringList{"Cannot Change Recording Target", "Cannot Change Audio Capture",
                                           "Cannot Change Recording Target", "Cannot Change Audio Capture"}));
    QVERIFY(!f.writtenKeys.contains("Quillora.AppCore.AudioCaptureMode"));
    activity.recording = activity.startPending = false;
    settings->setAppCoreCaptureShape(QStringLiteral("audioOnly"));
    QVERIFY(isAppCoreAudioOnlyCapture(*settings));
    settings->setAppCoreAudioCaptureMode(QStringLiteral("fullSystemAudio"));
    QCOMPARE(settings->recordingTarget(), QString("main"));
  }

  void displayModeChangeAdjustsTheTargetUnlessAPresetIsApplied() {
    SettingsFixture f;
    auto settings = createWith(f, {{"DisplayMode", "multi"}, {"LastMobilityCoreRecordingTarget", "all"}});
    QCOMPARE(settings->recordingTarget(), QString("all"));
    QVERIFY(settings->isAllDisplaysRecordingMode());
    settings->isApplyingPreset = true;
    settings->setDisplayMode("single");
    QCOMPARE(settings->recordingTarget(), QString("all"));
    settings->isApplyingPreset = false;
    f.clearPosted();
    LogCapture log;
    settings->setDisplayMode("single");
    QCOMPARE(settings->recordingTarget(), QString("main"));
    QVERIFY(log.hasLine("🔧 AppSettings: Adjusted recording target to 'main' for display mode 'single'"));
    QCOMPARE(f.posted, QStringList({"RecordingConfigChanged", "DisplayModeChanged"}));
    QVERIFY(!settings->isAllDisplaysRecordingMode());
  }

  void fullSystemAudioTakesAppCoreOffTheWindow() {
    SettingsFixture f;
    auto settings = createWith(f, {{"RecordingEngine", "appcore"},
                                   {"Quillora.AppCore.AudioCaptureMode", "perAppAudio"},
                                   {"LastAppCoreRecordingTarget", "window"},
                                   {"LastAppCorePresetID", "ac"}});
    QCOMPARE(settings->recordingTarget(), QString("window"));
    settings->setAppCoreAudioCaptureMode("fullSystemAudio");
    QCOMPARE(settings->recordingTarget(), QString("main"));
    QCOMPARE(f.stored("Quillora.AppCore.AudioCaptureMode"), QVariant("fullSystemAudio"));
    QCOMPARE(settings->lastAppCorePresetID(), std::nullopt);
    QCOMPARE(f.posted, QStringList{"RecordingConfigChanged"});  // the mode itself posts nothing
    // An unknown mode is stored as full system audio.
    settings->setAppCoreAudioCaptureMode("surround");
    QCOMPARE(f.stored("Quillora.AppCore.AudioCaptureMode"), QVariant("fullSystemAudio"));
  }

  void microphoneOfTheCurrentEngine() {
    SettingsFixture f;
    auto settings = createWith(f, {{"RecordMicrophone", true}, {"AppCoreMicrophoneEnabled", false}});
    QVERIFY(settings->isMicrophoneEnabledForCurrentEngine());
    settings->setRecordingEngine("appcore");
    QVERIFY(!settings->isMicrophoneEnabledForCurrentEngine());
    settings->setRecordingEngine("cameracore");
    QVERIFY(!settings->isMicrophoneEnabledForCurrentEngine());
  }

  void appCoreOptionAndWindowTarget_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("audioMode");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("optionActive");
    QTest::addColumn<bool>("windowAllowed");
    QTest::newRow("per-app window") << "appcore" << "perAppAudio" << "window" << true << true;
    QTest::newRow("per-app main") << "appcore" << "perAppAudio" << "main" << true << false;
    QTest::newRow("full system audio") << "appcore" << "fullSystemAudio" << "main" << false << false;
    QTest::newRow("other engine keeps stored mode") << "sc" << "perAppAudio" << "window" << false << false;
  }

  void appCoreOptionAndWindowTarget() {
    QFETCH(QString, engine);
    QFETCH(QString, audioMode);
    QFETCH(QString, target);
    SettingsFixture f;
    auto settings = createWith(f, {{"RecordingEngine", engine},
                                   {"Quillora.AppCore.AudioCaptureMode", audioMode},
                                   {engine == "appcore" ? "LastAppCoreRecordingTarget" : "LastMobilityCoreRecordingTarget",
                                    target}});
    QCOMPARE(settings->recordingTarget(), target);
    QTEST(settings->isAppCoreOptionActive(), "optionActive");
    QTEST(settings->isAppCoreWindowTargetAllowed(), "windowAllowed");
  }
};

QUILLORA_TEST_MAIN(RecordingTargetRulesTest)
#include "test_recording_target_rules.moc"
