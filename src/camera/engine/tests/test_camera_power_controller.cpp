#include "platform/testing/test_registry.h"
#include "camera/engine/camera_headless_capture_service.h"
#include "camera/engine/camera_power_controller.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/media/synthetic_camera.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/test_scheduler.h"
#include "recording/engine/core/mobility_core_options.h"
#include "settings/store/app_settings.h"
#include "settings/store/recording_activity.h"

#include <QThreadPool>
#include <QtTest>

namespace {

struct PowerRig {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  AppSettings settings{*defaults, center, scheduler};
  std::shared_ptr<CameraDevice> camera;
  std::unique_ptr<CameraHeadlessCaptureService> headless;
  CameraPowerController controller;

  PowerRig(const QString& engine, const QString& target)
      : camera(SyntheticCamera::make({.uniqueID = QStringLiteral("synthetic:A"), .name = QStringLiteral("A"),
                                       .formats = {*SyntheticCamera::parseFormat(QStringLiteral("320x180@30"))}})),
        headless(std::make_unique<CameraHeadlessCaptureService>(
            [c = camera] { return std::vector<std::shared_ptr<CameraDevice>>{c}; })),
        controller(&settings, headless.get()) {
    settings.setDisplayMode("multi");
    settings.setRecordingEngine(engine);
    settings.setRecordingTarget(target);
    settings.setCameraEnabled(false);
    settings.setAppCoreCameraEnabled(false);
  }
  ~PowerRig() { QThreadPool::globalInstance()->waitForDone(); }
};

// A recording that runs or starts, as the recording manager reports it; installed while it lives.
class HeldRecording final : public RecordingActivity {
 public:
  explicit HeldRecording(bool running) : m_running(running) { RecordingActivity::install(this); }
  ~HeldRecording() override { RecordingActivity::install(nullptr); }
  bool isRecording() const override { return m_running; }
  bool isStartPending() const override { return !m_running; }
  bool canChangeEngine() const override { return false; }

 private:
  bool m_running;
};

}  // namespace

class CameraPowerControllerTest : public QObject {
  Q_OBJECT

 private slots:
  void switchesOnOnlyForItsEngineAndADisplayTarget_data() {
    QTest::addColumn<bool>("appCore");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("switchedOn");
    QTest::newRow("screen, main") << false << "sc" << "main" << true;
    QTest::newRow("screen, current") << false << "sc" << "current" << true;
    QTest::newRow("screen, all") << false << "sc" << "all" << true;
    QTest::newRow("screen under appcore") << false << "appcore" << "main" << false;
    for (const char* target : {"window", "region", "active", "multiWindow", "multiRegion", "webRecording"})
      QTest::newRow(qPrintable(QStringLiteral("screen, ") + target)) << false << "sc" << target << false;
    QTest::newRow("appcore, main") << true << "appcore" << "main" << true;
    QTest::newRow("appcore under sc") << true << "sc" << "main" << false;
  }
  void switchesOnOnlyForItsEngineAndADisplayTarget() {
    QFETCH(bool, appCore);
    QFETCH(QString, engine);
    QFETCH(QString, target);
    QFETCH(bool, switchedOn);
    PowerRig rig(engine, target);
    LogCapture log;
    if (appCore) rig.controller.setAppCoreCameraEnabled(true, "SettingsCard");
    else rig.controller.setMobilityCoreCameraEnabled(true, "SettingsCard");
    QCOMPARE(appCore ? rig.settings.appCoreCameraEnabled() : rig.settings.cameraEnabled(), switchedOn);
    const QString line =
        switchedOn ? (appCore ? "📹 CameraPowerController[SettingsCard]: Setting AppCore appCoreCameraEnabled -> true"
                              : "📹 CameraPowerController[SettingsCard]: Setting MobilityCore cameraEnabled -> true")
                   : (appCore ? "📹 CameraPowerController[SettingsCard]: AppCore camera enable blocked — suppressed recording target"
                              : "📹 CameraPowerController[SettingsCard]: MobilityCore camera enable blocked — Active Display target");
    QVERIFY2(log.hasLine(line), qPrintable(log.lines().join('\n')));
    if (switchedOn) {
      if (appCore) rig.controller.setAppCoreCameraEnabled(true, "Menu");
      else rig.controller.setMobilityCoreCameraEnabled(true, "Menu");
      QVERIFY(log.contains("already true (no-op)"));
    }
  }

  // While a recording runs or starts, the camera it did not take is not switched on (the bubble
  // would show it while the recording films none), by any door, in words; switching off goes
  // through.
  void aRecordingKeepsTheCameraItStartedWith_data() {
    QTest::addColumn<bool>("appCore");
    QTest::addColumn<bool>("running");
    QTest::newRow("screen, starting") << false << false;
    QTest::newRow("screen, running") << false << true;
    QTest::newRow("appcore, starting") << true << false;
    QTest::newRow("appcore, running") << true << true;
  }
  void aRecordingKeepsTheCameraItStartedWith() {
    QFETCH(bool, appCore);
    QFETCH(bool, running);
    PowerRig rig(appCore ? "appcore" : "sc", "main");
    const auto setSwitch = [&](bool on, const char* source) {
      if (appCore) rig.controller.setAppCoreCameraEnabled(on, source);
      else rig.controller.setMobilityCoreCameraEnabled(on, source);
    };
    const auto switchIsOn = [&] { return appCore ? rig.settings.appCoreCameraEnabled() : rig.settings.cameraEnabled(); };
    RecordingAlertPresenter alerts;
    LogCapture log;
    {
      HeldRecording recording(running);
      for (const char* source : {"Hotkey", "Menu", "SettingsCard"}) setSwitch(true, source);
      QVERIFY(!switchIsOn());
      QCOMPARE(alerts.titles(), QStringList(3, QStringLiteral("Cannot Change Camera")));
      QVERIFY2(log.hasLine(QStringLiteral("📹 CameraPowerController[Hotkey]: %1 camera enable blocked — a recording is "
                                          "running or starting")
                               .arg(appCore ? "AppCore" : "MobilityCore")),
               qPrintable(log.lines().join('\n')));
    }
    setSwitch(true, "Hotkey");
    QVERIFY(switchIsOn());
    HeldRecording recording(running);
    setSwitch(false, "Hotkey");
    QVERIFY(!switchIsOn());
    QCOMPARE(alerts.alerts.size(), 3);
  }

  void audioOnlyAppCoreKeepsTheCameraOff() {
    PowerRig rig("appcore", "main");
    rig.settings.setAppCoreCaptureShape("audioOnly");
    LogCapture log;
    rig.controller.setAppCoreCameraEnabled(true, "Hotkey");
    QVERIFY(log.hasLine("📹 CameraPowerController[Hotkey]: AppCore camera enable blocked — suppressed recording target"));
    QVERIFY(!rig.settings.appCoreCameraEnabled());
  }

  void switchingOffReleasesTheHeadlessCamera_data() {
    QTest::addColumn<bool>("appCore");
    QTest::newRow("screen") << false;
    QTest::newRow("appcore") << true;
  }
  void switchingOffReleasesTheHeadlessCamera() {
    QFETCH(bool, appCore);
    PowerRig rig(appCore ? "appcore" : "sc", "main");
    MobilityCoreOptions options;
    options.allowHeadlessCameraInjection = true;
    setupHeadlessCamera(*rig.headless, options, QStringLiteral("MobilityCore"));
    QVERIFY(rig.headless->isRunning());
    if (appCore) rig.controller.setAppCoreCameraEnabled(true, "Menu");
    else rig.controller.setMobilityCoreCameraEnabled(true, "Menu");
    QStringList posted;
    rig.center.addObserver({}, [&](const Notification& n) { posted << n.name; });
    LogCapture log;
    if (appCore) rig.controller.setAppCoreCameraEnabled(false, "Menu");
    else rig.controller.setMobilityCoreCameraEnabled(false, "Menu");
    QVERIFY(posted.contains(appCore ? "AppCoreCameraChanged" : "CameraSettingsChanged"));
    QThreadPool::globalInstance()->waitForDone();
    QVERIFY(log.hasLine("⏹️ CameraHeadless: Stopped and hardware released"));
    QVERIFY(!rig.headless->isRunning());
    QCOMPARE(rig.camera->consumerCount(), 0);

    // Off again: the no-op line, and no second stop.
    log.clear();
    if (appCore) rig.controller.setAppCoreCameraEnabled(false, "Menu");
    else rig.controller.setMobilityCoreCameraEnabled(false, "Menu");
    QThreadPool::globalInstance()->waitForDone();
    QVERIFY(log.contains("already false (no-op)"));
    QVERIFY(!log.contains("CameraHeadless"));
  }

  // A recording reads the switch when it is asked for and reaches the camera later (a loaded
  // machine: most of a second): a switch-off in between leaves the camera dark, not filming for
  // the whole recording with the switch off.
  void aSwitchOffBeforeTheRecordingReachesTheCameraKeepsItOff_data() { switchingOffReleasesTheHeadlessCamera_data(); }
  void aSwitchOffBeforeTheRecordingReachesTheCameraKeepsItOff() {
    QFETCH(bool, appCore);
    PowerRig rig(appCore ? "appcore" : "sc", "main");
    const auto setSwitch = [&](bool on) {
      if (appCore) rig.controller.setAppCoreCameraEnabled(on, "Hotkey");
      else rig.controller.setMobilityCoreCameraEnabled(on, "Hotkey");
    };
    setSwitch(true);
    MobilityCoreOptions options;
    options.allowHeadlessCameraInjection = true;
    options.cameraSwitchOffsSeen = rig.headless->switchOffs();
    setSwitch(false);
    QThreadPool::globalInstance()->waitForDone();
    setupHeadlessCamera(*rig.headless, options, QStringLiteral("AppCore Pipeline"));
    QVERIFY(!rig.headless->isRunning());
    QCOMPARE(rig.camera->consumerCount(), 0);
    QVERIFY(!rig.camera->isStreaming());
    QVERIFY(!rig.headless->videoInput());

    // Switched on again, the next recording reads the switch afresh and films.
    setSwitch(true);
    options.cameraSwitchOffsSeen = rig.headless->switchOffs();
    setupHeadlessCamera(*rig.headless, options, QStringLiteral("AppCore Pipeline"));
    QVERIFY(rig.headless->isRunning());
    QVERIFY(rig.camera->isStreaming());
    rig.headless->stop();
  }
};

QUILLORA_TEST_MAIN(CameraPowerControllerTest)
#include "test_camera_power_controller.moc"
