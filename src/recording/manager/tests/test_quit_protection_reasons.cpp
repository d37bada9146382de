#include "platform/testing/test_registry.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "recording/manager/quit_protection_reasons.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings/store/appearance_settings.h"
#include "recording/manager/tests/fixtures/fake_web_recording_windows.h"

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

// A card window controller as the registry sees it: a "visible" window and its identifier.
struct FakeCardWindow : QObject {
  Q_OBJECT
  Q_PROPERTY(bool visible MEMBER visible)
 public:
  bool visible = true;
};

struct CardNames final : SettingsPopoutCardCatalog {
  CardNames() { SettingsPopoutCardCatalog::install(this); }
  ~CardNames() override { SettingsPopoutCardCatalog::install(nullptr); }
  bool isCardID(const QString& name) const override { return name == "quitProtection"; }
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
    QTest::newRow("recording tab, before the browser") << true << "webTab" << "Recording in progress";
    QTest::newRow("tab file being saved") << true << "webFinalizing" << "File being saved";
    QTest::newRow("idle browser window") << true << "browser" << "Browser window is open";
    QTest::newRow("control bar") << true << "overlay" << "Recording overlay visible";
    QTest::newRow("card window, camera on") << true << "card+camera" << "Settings window open";
    QTest::newRow("only a support window, all windows guarded") << false << "support" << "A Settings window is open";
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
    RecordingManagerEnvironment env;
    env.settings = &settings;
    env.hasControlBarWindow = [&] { return situation.contains("overlay"); };
    RecordingManager recording(center, env);
    GuardedWindows windows;
    FakeWebRecordingHost browser;
    auto coordinator = std::make_shared<FakeWebRecordingTabCoordinator>();
    if (situation.contains("webTab") || situation.contains("browser")) {
      browser.open = situation.contains("browser");  // minimised counts as open too
      browser.model.setTabRecordingState(browser.addTab(),
                                         situation.contains("webTab") ? TabRecordingState::recording : TabRecordingState::idle);
      recording.registerWebRecordingWindowController(browser);
    }
    if (situation.contains("webFinalizing")) {
      coordinator->finalizing = true;
      env.makeWebRecordingTabCoordinator = [&] { return coordinator; };
      recording.setEnvironment(env);
      recording.webRecordingCoordinator(browser);
    }
    FakeCardWindow card;
    card.setProperty("quitProtectionWindowID", "card:quitProtection");
    if (situation.contains("card")) recording.registerSettingsCardWindowController(&card);
    if (situation.contains("support")) {
      settings.setSilentSettingsQuitProtectionEnabled(true);
      settings.setSilentSettingsQuitProtectionAllWindows(true);
      QuitProtectionWindowSelection::setSupportWindowsQuery([] { return QSet<QString>{"support:account"}; });
    }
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
    QuitProtectionWindowSelection::setSupportWindowsQuery({});
    QCOMPARE(verdict.held, !reason.isEmpty());
    QCOMPARE(verdict.reason.value_or(QString()), reason);
  }

  void aStoredSelectionKeepsOnlyKnownWindows() {
    auto defaults = UserDefaults::makeScratch();
    CardNames cards;
    defaults->set("SilentSettingsQuitProtectionSelectedWindowIDs", QStringList{"settings", "card:Bogus"});
    QCOMPARE(QuitProtectionWindowSelection::selectedWindowIDs(*defaults), QSet<QString>{"settings"});
    QCOMPARE(defaults->stringArrayValue("SilentSettingsQuitProtectionSelectedWindowIDs"), QStringList{"settings"});
    // Not a list of strings: no selection, and the store keeps it.
    defaults->set("SilentSettingsQuitProtectionSelectedWindowIDs", 7);
    QVERIFY(QuitProtectionWindowSelection::selectedWindowIDs(*defaults).isEmpty());
    QCOMPARE(defaults->integerValue("SilentSettingsQuitProtectionSelectedWindowIDs"), std::optional<qint64>(7));
  }

  void theEngineMayChangeWhenReadyNotWhenPaused() {
    auto defaults = UserDefaults::makeScratch();
    NotificationCenter center;
    TestScheduler scheduler;
    AppSettings settings(*defaults, center, scheduler);
    RecordingManager recording(center);
    recording.setSettings(&settings);
    recording.setMobilityCoreState(MobilityCoreState::ready);
    QVERIFY(recording.canChangeRecordingEngine());
    recording.setMobilityCoreState(MobilityCoreState::paused);
    QVERIFY(!recording.canChangeRecordingEngine());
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
