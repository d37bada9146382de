#include "platform/testing/test_registry.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "recording/manager/quit_protection_reasons.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"

#include <QtTest>

namespace {

// The shell's windows as the quit check sees them; installs itself while it lives.
struct GuardedWindows final : QuitProtectionWindows {
  QSet<QString> open;
  bool settingsVisible = false;
  GuardedWindows() { QuitProtectionWindows::install(this); }
  ~GuardedWindows() override { QuitProtectionWindows::install(nullptr); }
  QSet<QString> openQuitProtectionWindowIDs() const override { return open; }
  bool isSettingsWindowVisible() const override { return settingsVisible; }
};

}  // namespace

class QuitProtectionReasonsTest : public QObject {
  Q_OBJECT

 private slots:
  void firstReasonWins_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("reason");  // empty: not held
    QTest::newRow("nothing") << true << "" << "";
    QTest::newRow("recording, before the camera window") << true << "recording+cameraWindow" << "Recording in progress";
    QTest::newRow("camera window") << true << "cameraWindow" << "Camera window is open";
    QTest::newRow("camera finalising") << true << "cameraFinalizing" << "File being saved";
    QTest::newRow("settings window, camera on") << true << "settings+camera" << "Settings window open";
    QTest::newRow("settings window, camera off") << true << "settings" << "";
    QTest::newRow("screen engine finalising") << true << "engineFinalizing" << "File being saved";
    QTest::newRow("silent scope") << true << "silent" << "A Settings window is open";
    QTest::newRow("off: recording does not hold") << false << "recording" << "";
    QTest::newRow("off: the silent scope still holds") << false << "recording+silent" << "A Settings window is open";
  }
  void firstReasonWins() {
    QFETCH(bool, enabled);
    QFETCH(QString, situation);
    QFETCH(QString, reason);
    auto defaults = UserDefaults::makeScratch();
    NotificationCenter center;
    TestScheduler scheduler;
    AppSettings settings(*defaults, center, scheduler);
    RecordingManager recording(center);
    recording.setSettings(&settings);
    GuardedWindows windows;
    settings.setQuitProtectionEnabled(enabled);
    settings.setCameraEnabled(situation.contains("camera") && !situation.contains("cameraWindow") &&
                              !situation.contains("cameraFinalizing"));
    if (situation.contains("recording")) recording.setRecording(true);
    if (situation.contains("cameraWindow")) recording.setCameraCoreWindowVisible(true);
    if (situation.contains("cameraFinalizing")) recording.setCameraCoreState(RecordingManager::CameraCoreState::finalizing);
    if (situation.contains("engineFinalizing")) recording.setMobilityCoreState(MobilityCoreState::finalizing);
    if (situation.contains("settings")) {
      windows.open.insert("settings");
      windows.settingsVisible = true;
    }
    if (situation.contains("silent")) {
      windows.open.insert("settings");
      settings.setSilentSettingsQuitProtectionEnabled(true);
      settings.setSilentSettingsQuitProtectionAllWindows(false);
      settings.setSilentSettingsQuitProtectionSelectedWindowIDs({"settings"});
    }
    const QuitProtectionVerdict verdict = quitProtectionReasons(recording, settings);
    QCOMPARE(verdict.held, !reason.isEmpty());
    QCOMPARE(verdict.reason.value_or(QString()), reason);
  }

  void silentScopeNeedsAMatchingWindow() {
    auto defaults = UserDefaults::makeScratch();
    NotificationCenter center;
    TestScheduler scheduler;
    AppSettings settings(*defaults, center, scheduler);
    GuardedWindows windows;
    settings.setSilentSettingsQuitProtectionEnabled(true);
    settings.setSilentSettingsQuitProtectionAllWindows(false);
    settings.setSilentSettingsQuitProtectionSelectedWindowIDs({});
    windows.open.insert("settings");
    QVERIFY(!silentSettingsQuitProtectionApplies(settings));  // an empty selection never applies
    settings.setSilentSettingsQuitProtectionAllWindows(true);
    QVERIFY(silentSettingsQuitProtectionApplies(settings));
    windows.open.clear();
    QVERIFY(!silentSettingsQuitProtectionApplies(settings));
  }
};

QUILLORA_TEST_MAIN(QuitProtectionReasonsTest)
#include "test_quit_protection_reasons.moc"
