#include "platform/testing/test_registry.h"
#include "app/menu_bar/menu_bar_manager.h"
#include "app/menu_bar/views/status_menu_item.h"
#include "settings/store/camera_power_control.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/scripted_media_permissions.h"
#include "fixtures/menu_bar_fixture.h"

#include <QMenu>
#include <QtTest>

namespace {

HotkeyConfig refreshBinding(const QString& key, const QStringList& modifiers) {
  HotkeyConfig config;
  config.key = key;
  config.modifiers = modifiers;
  return config;
}

// A manager whose tray item exists, as after start-up.
// Switches the camera settings as asked and notes each request.
struct NotingCameraPower final : CameraPowerControl {
  AppSettings& settings;
  QStringList calls;
  explicit NotingCameraPower(AppSettings& s) : settings(s) { CameraPowerControl::install(this); }
  ~NotingCameraPower() override { CameraPowerControl::install(nullptr); }
  void setMobilityCoreCameraEnabled(bool enabled, const QString& reason) override {
    calls << QStringLiteral("mobility:%1:%2").arg(enabled).arg(reason);
    settings.setCameraEnabled(enabled);
  }
  void setAppCoreCameraEnabled(bool enabled, const QString& reason) override {
    calls << QStringLiteral("appcore:%1:%2").arg(enabled).arg(reason);
    settings.setAppCoreCameraEnabled(enabled);
  }
};

struct RunningMenu {
  MenuBarFixture f;
  std::unique_ptr<MenuBarManager> manager;
  RunningMenu() {
    manager = std::make_unique<MenuBarManager>(f.services());
    manager->initializeImmediate();
    f.scheduler.advance(500);
    f.scheduler.advance(3000);
  }
};

}  // namespace

class MenuBarRefreshHandlersTest : public QObject {
  Q_OBJECT

 private slots:
  void aSettingsChangeReplacesTheMenuOnce() {
    RunningMenu r;
    LogCapture log;
    r.f.settings->setShowMenuTooltips(true);
    QMenu* before = r.manager->statusMenu();
    QVERIFY(log.containsInOrder({"🔄 MenuBarManager: Settings changed - refreshing menu bar",
                                 "🔄 Current settings - ShowMenuTooltips: true"}));
    QCOMPARE(r.manager->statusMenu(), before);  // queued, not at once
    r.f.scheduler.advance(100);
    QVERIFY(r.manager->statusMenu() != before);
    QCOMPARE(log.count("✅ Menu recreated with position protection applied"), 1);
  }

  void aHotKeyChangeUpdatesTheShortcutInPlace() {
    RunningMenu r;
    QMenu* menu = r.manager->statusMenu();
    QAction* item = StatusMenuItem::withIdentifier(menu, "QuilloraMenuStartRecording");
    QVERIFY(StatusMenuItem::keyEquivalent(item).isEmpty());
    r.f.hotkeys.insert("recording_toggle", refreshBinding("r", {"command", "shift"}));
    r.f.center.post(QStringLiteral("QuilloraHotkeysDidChange"));
    r.f.scheduler.runPending();
    QCOMPARE(r.manager->statusMenu(), menu);
    QCOMPARE(StatusMenuItem::keyEquivalent(item), QStringLiteral("r"));
  }

  void quitProtectionChangeRenewsTheLineInPlace() {
    RunningMenu r;
    QMenu* menu = r.manager->statusMenu();
    r.f.settings->setQuitProtectionEnabled(false);
    r.f.scheduler.runPending();
    QCOMPARE(r.manager->statusMenu(), menu);
    QCOMPARE(StatusMenuItem::withIdentifier(menu, "QuitProtectionStatusItem")->text(),
             QStringLiteral("Quit Protection: Disabled"));
  }

  void appearanceChangeRecreatesAtOnceAndRecolours() {
    RunningMenu r;
    LogCapture log;
    QMenu* before = r.manager->statusMenu();
    QVERIFY(r.f.appearanceChanged);
    r.f.appearanceChanged();
    QVERIFY(r.manager->statusMenu() != before);
    QVERIFY(log.containsInOrder({"🎨 MenuBarManager: Icon color changed, recreating menu",
                                 "✅ Menu recreated with position protection applied"}));
  }

  void activationChecksIntegrityASecondLater() {
    RunningMenu r;
    LogCapture log;
    r.f.trayAvailable = false;  // the check now fails, also for a recreated item
    r.f.currentItem()->trayAvailable = false;
    for (int i = 0; i < 4; ++i) r.f.activation(i % 2 == 0);
    r.f.scheduler.advance(999);
    QCOMPARE(log.count("⚠️ MenuBarManager: Menu bar integrity check failed"), 0);
    r.f.scheduler.advance(1);
    QCOMPARE(log.count("⚠️ MenuBarManager: Menu bar integrity check failed"), 4);
  }

  void displayChangeReplacesTheItemUnderTheSameName() {
    RunningMenu r;
    LogCapture log;
    QCOMPARE(r.f.displayObservers, 1);
    const qsizetype itemsBefore = r.f.items.size();
    r.f.displayChanged();
    QVERIFY(log.hasLine("🖥️ Display configuration changed, refreshing menu bar"));
    r.f.scheduler.advance(299);
    QCOMPARE(r.f.items.size(), itemsBefore);
    r.f.scheduler.advance(1);
    QCOMPARE(r.f.items.size(), itemsBefore + 1);
    QCOMPARE(r.f.currentItem()->autosaveName(), QStringLiteral("com.orbitalquarry.Quillora.menu"));
    QVERIFY(log.containsInOrder({"🔄 Refreshing menu bar status items", "✅ Menu bar status items refreshed"}));
    QCOMPARE(r.f.displayObservers, 1);
  }

  void cameraCorePowerNeedsABoolIntendedState_data() {
    QTest::addColumn<QVariantMap>("userInfo");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("bool") << QVariantMap{{"intendedState", true}} << true;
    QTest::newRow("number") << QVariantMap{{"intendedState", 1}} << false;
    QTest::newRow("missing") << QVariantMap{} << false;
  }
  void cameraCorePowerNeedsABoolIntendedState() {
    QFETCH(QVariantMap, userInfo);
    QFETCH(bool, accepted);
    MenuBarFixture f;
    MenuBarManager manager(f.services());
    LogCapture log;
    f.center.post(QStringLiteral("CameraCorePowerChanged"), QVariant(), userInfo);
    QCOMPARE(manager.isCameraCoreCameraOn(), accepted);
    QCOMPARE(log.hasLine("⚠️ MenuBarManager: CameraCore power changed notification missing userInfo"), !accepted);
    if (accepted) QVERIFY(log.hasLine("📢 MenuBarManager: CameraCore intended state changed - intendedState: true"));
  }

  void cameraCoreWindowShowsTheBringItem() {
    RunningMenu r;
    r.f.settings->setRecordingEngine("cameracore");
    r.f.scheduler.advance(10);
    QAction* bring = StatusMenuItem::withIdentifier(r.manager->statusMenu(), "BringRecordingWindowToFrontItem");
    QVERIFY(bring && !bring->isVisible());
    r.f.recording.setCameraCoreWindowVisible(true);
    r.f.center.post(QStringLiteral("CameraCoreWindowShown"));
    QVERIFY(r.manager->isCameraCoreWindowVisible());
    r.f.scheduler.runPending();
    QVERIFY(bring->isVisible());
    QCOMPARE(StatusMenuItem::title(bring), QStringLiteral("Bring Camera Window to Front"));
  }

  // A denied microphone: the setting goes on, back off, and the alert explains; no prompt.
  void microphoneWithAccessDenied() {
    RunningMenu r;
    ScriptedMediaPermissions permissions(MediaPermissions::Status::denied);
    RecordingAlertPresenter alerts(0);
    LogCapture log;
    r.f.settings->setRecordMicrophone(false);
    QList<bool> written;
    QObject::connect(r.f.settings.get(), &AppSettings::settingChanged, [&](SettingId id) {
      if (id == SettingId::recordMicrophone) written << r.f.settings->recordMicrophone();
    });
    r.manager->toggleMicrophone();
    QCOMPARE(written, (QList<bool>{true, false}));
    QCOMPARE(alerts.titles(), QStringList{"Microphone Permission Required"});
    QCOMPARE(alerts.alerts.first().buttons, (QStringList{"Open Settings", "Cancel"}));
    QVERIFY(alerts.alerts.first().message.contains("privacy settings"));
    QVERIFY(!alerts.alerts.first().message.contains("System Settings"));
    QCOMPARE(permissions.requests, 0);
    QVERIFY(log.contains("No microphone privacy settings page"));
  }

  void microphoneAskedTheFirstTime_data() {
    QTest::addColumn<bool>("granted");
    QTest::newRow("granted") << true;
    QTest::newRow("refused") << false;
  }
  void microphoneAskedTheFirstTime() {
    QFETCH(bool, granted);
    RunningMenu r;
    ScriptedMediaPermissions permissions(MediaPermissions::Status::notDetermined);
    RecordingAlertPresenter alerts;
    r.f.settings->setRecordingEngine("appcore");
    r.f.settings->setAppCoreCaptureShape("fullScreen");
    r.f.settings->setAppCoreMicrophoneEnabled(false);
    r.manager->toggleMicrophone();
    QVERIFY(r.f.settings->appCoreMicrophoneEnabled());
    QCOMPARE(permissions.requests, 1);
    permissions.answer(granted);
    r.f.scheduler.runPending();
    QCOMPARE(r.f.settings->appCoreMicrophoneEnabled(), granted);
    QVERIFY(alerts.alerts.isEmpty());
  }

  void microphoneToggleIgnoredWhereItDoesNotApply_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("shape");
    QTest::newRow("cameracore") << "cameracore" << "fullScreen";
    QTest::newRow("appcore audio only") << "appcore" << "audioOnly";
  }
  void microphoneToggleIgnoredWhereItDoesNotApply() {
    QFETCH(QString, engine);
    QFETCH(QString, shape);
    MenuBarFixture f;
    MenuBarManager manager(f.services());
    f.settings->setRecordingEngine(engine);
    f.settings->setAppCoreCaptureShape(shape);
    const bool screen = f.settings->recordMicrophone();
    const bool appCore = f.settings->appCoreMicrophoneEnabled();
    manager.toggleMicrophone();
    QCOMPARE(f.settings->recordMicrophone(), screen);
    QCOMPARE(f.settings->appCoreMicrophoneEnabled(), appCore);
  }

  void cameraToggleGoesThroughThePowerControl() {
    RunningMenu r;
    NotingCameraPower camera(*r.f.settings);
    LogCapture log;
    r.f.settings->setRecordingTarget("main");
    r.f.settings->setCameraEnabled(false);
    r.f.scheduler.advance(10);
    r.manager->toggleCameraEnabled();
    QCOMPARE(camera.calls, QStringList{"mobility:1:Menu"});
    QVERIFY(log.hasLine("📹 MENU: Camera enabled toggled to true"));
    r.f.scheduler.advance(10);
    QVERIFY(StatusMenuItem::withIdentifier(r.manager->statusMenu(), "MobilityCoreCameraPowerItem")->isChecked());
  }

  void toolCommandsReachTheirTargetsOrSayNotWired() {
    MenuBarFixture f;
    MenuBarManager manager(f.services());
    QStringList opened;
    f.targets.showToolsLauncher = [&] { opened << "tools"; };
    f.targets.openWebRecording = [&] { opened << "recordingBrowser"; };
    f.targets.showCameraCoreWindow = [&] { opened << "cameraWindow"; };
    f.settings->setQuilloraToolsLauncherEnabled(true);
    f.settings->setWebRecordingNetworkEnabled(true);
    LogCapture log;
    manager.showQuilloraToolsLauncher();
    manager.showWebRecordingBrowser();
    manager.showSettingsPopoutLauncher();
    manager.showCameraCoreWindow();
    // The camera window opens on a later turn, as from the hot key.
    QCOMPARE(opened, (QStringList{"tools", "recordingBrowser"}));
    f.scheduler.runPending();
    QCOMPARE(opened, (QStringList{"tools", "recordingBrowser", "cameraWindow"}));
    QVERIFY(log.hasLine("⚠️ MenuBarManager: showSettingsPopoutLauncher not wired"));
    QVERIFY(log.containsInOrder({"🎥 MENU: Showing CameraCore capture window",
                                 "🎬 CameraCore: Opening capture window from menu"}));
    QVERIFY(!log.contains("showCameraCoreWindow not wired"));

    // "Bring Camera Window to Front" raises the camera windows, not every window of ours.
    f.targets.bringCameraWindowsForward = [&] { opened << "cameraToFront"; };
    f.settings->setRecordingEngine(QStringLiteral("cameracore"));
    manager.bringRecordingWindowToFront();
    QCOMPARE(opened.last(), QStringLiteral("cameraToFront"));
    QVERIFY(!f.calls.contains(QStringLiteral("activate")));
    opened.removeLast();

    // With their switch off the launcher and the browser stay shut.
    f.settings->setQuilloraToolsLauncherEnabled(false);
    f.settings->setWebRecordingNetworkEnabled(false);
    manager.showQuilloraToolsLauncher();
    manager.showWebRecordingBrowser();
    QCOMPARE(opened.size(), 3);
    QVERIFY(log.hasLine("🌐 WebRecording: Browser not offered (network toggle off)"));
  }

  void quitAsksTheApplication() {
    MenuBarFixture f;
    MenuBarManager manager(f.services());
    QSignalSpy quit(&manager, &MenuBarManager::quitRequested);
    manager.quit();
    QCOMPARE(quit.count(), 1);
  }
};

QUILLORA_TEST_MAIN(MenuBarRefreshHandlersTest)
#include "test_menu_bar_refresh_handlers.moc"
