#include "platform/testing/test_registry.h"
#include "app/quillora_app.h"

#include "app/single_instance_manager.h"
#include "platform/desktop/user_notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_scheduler.h"

#include <QFile>
#include <QtConcurrent>
#include <QtTest>

namespace {

class FakeNotificationCenter final : public UserNotificationCenter {
 public:
  void getAuthorizationStatus(StatusCompletion completion) override { completion(AuthorizationStatus::denied); }
  void add(const QString&, const UserNotificationContent&, AddCompletion completion) override { completion({}); }
  void setCategories(const QStringList& identifiers) override { m_categories = identifiers; }
  QStringList categories() const override { return m_categories; }

 private:
  QStringList m_categories;
};

// Every step of every subsystem records its name, so the test sees the order and the timing.
struct Recorder {
  QStringList calls;
  QStringList actions;  // launcher actions performed
  QList<QUrl> signIns;
  bool allowQuit = true;
  bool holdFinishing = false;       // the work in flight finishes when the test calls `finished`
  std::function<void()> finished;
  std::function<void()> quitCommand;  // the status menu's "Quit Quillora", as connected at start-up

  StartupHooks hooks() {
    StartupHooks h;
    auto step = [this](const char* name) { return [this, name] { calls.append(QString::fromLatin1(name)); }; };
    h.installServices = step("installServices");
    h.bringWindowsForward = step("bringWindowsForward");
    h.startMemoryMonitoring = step("startMemoryMonitoring");
    h.stopMemoryMonitoring = step("stopMemoryMonitoring");
    h.reloadCaptureRunJournal = step("reloadCaptureRunJournal");
    h.initializeHotkeys = step("initializeHotkeys");
    h.verifyHotkeyRegistration = step("verifyHotkeyRegistration");
    h.prepareRecordingOutputAccess = step("prepareRecordingOutputAccess");
    h.prepareWebCaptureOutputAccess = step("prepareWebCaptureOutputAccess");
    h.runLegacyCaptureFormatMigration = step("runLegacyCaptureFormatMigration");
    h.finishCaptureHistoryInitialization = step("finishCaptureHistoryInitialization");
    h.startCaptureOutputWatcher = step("startCaptureOutputWatcher");
    h.recoverCrashLeftRecordings = step("recoverCrashLeftRecordings");
    h.stopRecordingOutputAccess = step("stopRecordingOutputAccess");
    h.stopWebCaptureOutputAccess = step("stopWebCaptureOutputAccess");
    h.syncLoginLaunch = step("syncLoginLaunch");
    h.updateAppShortcutParameters = step("updateAppShortcutParameters");
    h.initializeMenuBar = step("initializeMenuBar");
    h.setupFloatingPanel = step("setupFloatingPanel");
    h.applyDockVisibility = step("applyDockVisibility");
    h.startUpdateChecker = step("startUpdateChecker");
    h.endAccountPresence = step("endAccountPresence");
    h.persistSettingsWindowFrame = step("persistSettingsWindowFrame");
    h.openSettingsWindow = step("openSettingsWindow");
    h.handleSignInCallback = [this](const QUrl& url) { signIns.append(url); };
    h.shouldTerminate = [this] { return allowQuit; };
    h.finishWorkBeforeQuit = [this](std::function<void()> terminate) {
      calls.append(QStringLiteral("finishWorkBeforeQuit"));
      if (holdFinishing) finished = std::move(terminate);
      else terminate();
    };
    h.observeQuitCommand = [this](std::function<void()> request) { quitCommand = std::move(request); };
    h.performLaunchAction = [this](const QString& action) { actions.append(action); };
    return h;
  }
};

struct Fixture {
  TestEnvironment::IsolatedHome home;
  TestScheduler scheduler;
  FakeNotificationCenter notifications;
  Recorder recorder;
  SingleInstanceManager singleInstance{home.filePath(QStringLiteral("runtime")), scheduler};
};

}  // namespace

class AppStartupTest : public QObject {
  Q_OBJECT

 private slots:
  void initializationRunsInOrderWithItsDelays() {
    Fixture f;
    LogCapture log;
    QuilloraApp app({}, f.recorder.hooks(), f.singleInstance, f.scheduler, f.notifications);

    QCOMPARE(f.recorder.calls,
             (QStringList{QStringLiteral("installServices"), QStringLiteral("startMemoryMonitoring"),
                          QStringLiteral("initializeHotkeys"),
                          QStringLiteral("prepareRecordingOutputAccess"), QStringLiteral("prepareWebCaptureOutputAccess"),
                          QStringLiteral("runLegacyCaptureFormatMigration"),
                          QStringLiteral("finishCaptureHistoryInitialization"),
                          QStringLiteral("startCaptureOutputWatcher"), QStringLiteral("recoverCrashLeftRecordings")}));
    QCOMPARE(f.notifications.categories(), QStringList{QStringLiteral("com.quillora.notification")});
    QVERIFY(log.containsInOrder({
        QStringLiteral("✅ Single instance lock acquired successfully"),  // before anything else
        QStringLiteral("🚀 QuilloraApp init() called"),
        QStringLiteral("⚙️ initializeApp() called"),
        QStringLiteral("✅ Memory pressure monitoring started"),
        QStringLiteral("✅ Notification categories configured"),
        QStringLiteral("🔧 Starting immediate hotkey initialization"),
        QStringLiteral("✅ Hotkeys initialized immediately"),
        QStringLiteral("✅ Capture output directory watcher started (after output folder access)"),
        QStringLiteral("✅ Quillora initialization complete"),
        QStringLiteral("✅ App initialization complete in QuilloraApp init()"),
    }));
    QVERIFY(!log.contains(QStringLiteral("not part of this build")));

    f.recorder.calls.clear();
    f.scheduler.runPending();
    QCOMPARE(f.recorder.calls, QStringList{QStringLiteral("reloadCaptureRunJournal")});
    f.scheduler.advance(99);
    QVERIFY(!f.recorder.calls.contains(QStringLiteral("verifyHotkeyRegistration")));
    f.scheduler.advance(1);
    QCOMPARE(f.recorder.calls.last(), QStringLiteral("verifyHotkeyRegistration"));
    QVERIFY(log.hasLine(QStringLiteral("✅ Hotkey verification complete")));
    f.scheduler.advance(399);
    QVERIFY(!f.recorder.calls.contains(QStringLiteral("syncLoginLaunch")));
    f.scheduler.advance(1);
    QCOMPARE(f.recorder.calls.last(), QStringLiteral("syncLoginLaunch"));
    QVERIFY(log.hasLine(QStringLiteral("✅ Login launch setting synced on startup")));
  }

  void launchCompletionOfTheFirstCopy() {
    Fixture f;
    QuilloraApp app({}, f.recorder.hooks(), f.singleInstance, f.scheduler, f.notifications);
    f.scheduler.advance(600);
    f.recorder.calls.clear();
    LogCapture log;

    app.finishLaunching();
    QVERIFY(app.delegate().isFirstInstance());
    QVERIFY(app.delegate().isInitialized());
    QCOMPARE(f.recorder.calls, (QStringList{QStringLiteral("updateAppShortcutParameters"),
                                            QStringLiteral("initializeMenuBar"), QStringLiteral("startUpdateChecker")}));
    QVERIFY(log.containsInOrder({
        QStringLiteral("🚀 AppDelegate.applicationDidFinishLaunching called"),
        QStringLiteral("✅ Single instance check passed"),
        QStringLiteral("✅ App Shortcuts parameters refreshed"),
        QStringLiteral("✅ AppDelegate initialization complete"),
    }));
    f.scheduler.runPending();
    QVERIFY(log.hasLine(QStringLiteral("✅ Launch windows hidden (one-shot; delegates unchanged)")));
    f.scheduler.advance(149);
    QVERIFY(!f.recorder.calls.contains(QStringLiteral("setupFloatingPanel")));
    f.scheduler.advance(1);
    QVERIFY(f.recorder.calls.contains(QStringLiteral("setupFloatingPanel")));
    f.scheduler.advance(350);
    QCOMPARE(f.recorder.calls.last(), QStringLiteral("applyDockVisibility"));
    QVERIFY(log.hasLine(QStringLiteral("✅ Dock visibility applied on startup - dock icon should be hidden by default")));
    QCOMPARE(QFile(f.singleInstance.lockFilePath()).exists(), true);

    // Termination: recordings finished first, then clean-up in order, the lock released by its
    // holder.
    f.recorder.calls.clear();
    app.requestTermination();
    QCOMPARE(f.recorder.calls,
             (QStringList{QStringLiteral("finishWorkBeforeQuit"), QStringLiteral("endAccountPresence"), QStringLiteral("persistSettingsWindowFrame"),
                          QStringLiteral("stopRecordingOutputAccess"), QStringLiteral("stopWebCaptureOutputAccess"),
                          QStringLiteral("stopMemoryMonitoring")}));
    QVERIFY(log.containsInOrder({QStringLiteral("✅ Memory pressure monitoring stopped"),
                                 QStringLiteral("🧹 App: Cleaning up all resources"),
                                 QStringLiteral("🔓 Single instance lock released")}));
    QVERIFY(!QFile(f.singleInstance.lockFilePath()).exists());
  }

  // The desktop's session manager, told that the session ends while a finishing runs (a SIGTERM
  // came first), is answered once that work is finished, and the clean-up waits for its answer
  // to be taken; told after the application has left, it is answered at once.
  void theSessionsEndIsAnsweredOnceTheWorkIsFinished() {
    Fixture f;
    f.recorder.holdFinishing = true;
    QuilloraApp app({}, f.recorder.hooks(), f.singleInstance, f.scheduler, f.notifications);
    app.finishLaunching();
    f.recorder.calls.clear();
    app.terminateAfterFinishingWork();
    QStringList told;
    std::function<void()> leave;
    app.terminateAfterFinishingWork([&](std::function<void()> go) {
      told << QStringLiteral("session manager");
      leave = std::move(go);
    });
    QCOMPARE(f.recorder.calls, QStringList{QStringLiteral("finishWorkBeforeQuit")});  // joined, not run twice
    QVERIFY(told.isEmpty());
    QVERIFY(f.recorder.finished);
    f.recorder.finished();
    QCOMPARE(told, QStringList{QStringLiteral("session manager")});
    QVERIFY(!f.recorder.calls.contains(QStringLiteral("endAccountPresence")));
    QVERIFY(leave);
    leave();
    QVERIFY(f.recorder.calls.contains(QStringLiteral("endAccountPresence")));

    app.terminateAfterFinishingWork([&](std::function<void()> go) {
      told << QStringLiteral("again");
      go();
    });
    QCOMPARE(told, (QStringList{QStringLiteral("session manager"), QStringLiteral("again")}));
    QCOMPARE(f.recorder.calls.count(QStringLiteral("finishWorkBeforeQuit")), 1);
  }

  void aSecondCopyStopsAtTheLock() {
    Fixture f;
    SingleInstanceManager running(f.home.filePath(QStringLiteral("runtime")), f.scheduler);
    QVERIFY(running.acquireLock());
    const QByteArray lockBefore = [&] {
      QFile file(running.lockFilePath());
      file.open(QIODevice::ReadOnly);
      return file.readAll();
    }();
    RecordingAlertPresenter alerts;
    LogCapture log;
    QuilloraApp app({}, f.recorder.hooks(), f.singleInstance, f.scheduler, f.notifications);
    // It knows before anything starts: no monitor, no hot key, no settings, no start-up log.
    QVERIFY(app.delegate().isSecondCopy());
    QVERIFY(f.recorder.calls.isEmpty());
    QVERIFY(!log.contains(QStringLiteral("QuilloraApp init() called")));

    app.finishLaunching();
    QVERIFY(!app.delegate().isFirstInstance());
    QVERIFY(!app.delegate().isInitialized());
    QVERIFY(log.containsInOrder({QStringLiteral("🚫 Another instance is already running (PID: "),
                                 QStringLiteral("🚫 Second instance detected, terminating"),
                                 QStringLiteral("🧹 App: Cleaning up all resources")}));
    QVERIFY(f.recorder.calls.isEmpty());  // neither start-up nor clean-up steps
    QVERIFY(!log.contains(QStringLiteral("🔓 Single instance lock released")));
    f.scheduler.advance(1000);
    QVERIFY(alerts.alerts.isEmpty());  // the process ends before its queued alert
    QFile file(running.lockFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), lockBefore);
  }

  void quitProtectionCanKeepTheApplicationRunning() {
    Fixture f;
    f.recorder.allowQuit = false;
    QuilloraApp app({}, f.recorder.hooks(), f.singleInstance, f.scheduler, f.notifications);
    app.finishLaunching();
    f.recorder.calls.clear();
    app.requestTermination();
    QVERIFY(f.recorder.calls.isEmpty());
    // "Quit Quillora" in the status menu takes the same guarded path.
    QVERIFY(f.recorder.quitCommand);
    f.recorder.quitCommand();
    QVERIFY(f.recorder.calls.isEmpty());
    QVERIFY(QFile(f.singleInstance.lockFilePath()).exists());
  }

  void openedUrls() {
    Fixture f;
    RecordingAlertPresenter alerts(0);
    QuilloraApp app({}, f.recorder.hooks(), f.singleInstance, f.scheduler, f.notifications);
    app.finishLaunching();
    f.scheduler.advance(600);
    f.recorder.calls.clear();

    app.delegate().applicationOpenURLs({QUrl(QStringLiteral("QUILLORA://signin?code=1")),
                                        QUrl::fromLocalFile(QStringLiteral("/srv/Old Magnifier.QVE")),
                                        QUrl(QStringLiteral("https://example.com/a.txt")),
                                        QUrl(QStringLiteral("quillora://signin?code=2")),
                                        QUrl::fromLocalFile(QStringLiteral("/srv/speech.qve"))});
    QVERIFY(f.recorder.signIns.isEmpty());  // each runs as its own task
    f.scheduler.runPending();
    QCOMPARE(f.recorder.signIns.size(), 2);
    QCOMPARE(alerts.titles(), QStringList{QStringLiteral("Legacy package files are not supported")});
    QCOMPARE(alerts.alerts.first().message,
             QStringLiteral("Quillora no longer installs “Old Magnifier.QVE, speech.qve”. Magnifier and Text to Speech "
                            "are built into the app. You can remove legacy files from the data folder if you no "
                            "longer need them."));
    QCOMPARE(f.recorder.calls, QStringList{QStringLiteral("openSettingsWindow")});
  }

  void aHandOffBringsTheFirstCopyForward() {
    Fixture f;
    QuilloraApp app({}, f.recorder.hooks(), f.singleInstance, f.scheduler, f.notifications);
    app.finishLaunching();
    LogCapture log;
    emit f.singleInstance.handOffReceived({QUrl(QStringLiteral("quillora://signin?code=secret"))});
    QVERIFY(log.hasLine(QStringLiteral("📨 SingleInstanceManager: A second copy handed over 1 item(s) (quillora)")));
    QVERIFY(log.hasLine(QStringLiteral("🚫 Preventing app from appearing in dock via reopen")));
    QVERIFY(!log.contains(QStringLiteral("secret")));
    f.scheduler.runPending();
    QCOMPARE(f.recorder.signIns, QList<QUrl>{QUrl(QStringLiteral("quillora://signin?code=secret"))});
  }

  // Started again with nothing to open and no window to raise, the running copy says it is there.
  void aBareHandOffShowsTheRunningCopy() {
    Fixture f;
    RecordingAlertPresenter alerts(0);  // "Open Settings"
    QuilloraApp app({}, f.recorder.hooks(), f.singleInstance, f.scheduler, f.notifications);
    app.delegate().setVisibleWindowsProbe([] { return false; });
    app.finishLaunching();
    f.scheduler.advance(600);
    f.recorder.calls.clear();
    emit f.singleInstance.handOffReceived({});
    f.scheduler.runPending();
    QCOMPARE(alerts.titles(), QStringList{QStringLiteral("Quillora is Already Running")});
    QCOMPARE(alerts.alerts.first().resolvedCancelButton(), 1);
    QCOMPARE(f.recorder.calls, (QStringList{QStringLiteral("bringWindowsForward"), QStringLiteral("openSettingsWindow")}));

    // A window on screen is raised instead.
    app.delegate().setVisibleWindowsProbe([] { return true; });
    emit f.singleInstance.handOffReceived({});
    f.scheduler.runPending();
    QCOMPARE(alerts.alerts.size(), 1);
  }

  // A copy started for an action that finds this one still starting (the lock is ours, the bus
  // name not yet) hands the action over the lock's channel: it is performed once the launch has
  // finished, after the action this copy was started with; a name that is no action, and any
  // action once a quit is under way, is refused, and the later copy is told so.
  void anActionHandedOverIsPerformedOnceLaunched() {
    Fixture f;
    f.recorder.holdFinishing = true;
    QuilloraApp app({}, f.recorder.hooks(), f.singleInstance, f.scheduler, f.notifications);
    app.setLaunchAction(QStringLiteral("toggle-recording"));
    SingleInstanceManager later(f.home.filePath(QStringLiteral("runtime")), f.scheduler);
    const auto handOver = [&later](const QString& action) {
      QFuture<QString> sent = QtConcurrent::run([&later, action] {
        QString error;
        return later.handActionToExistingInstance(action, {}, &error) ? QStringLiteral("taken") : error;
      });
      if (!QTest::qWaitFor([&] { return sent.isFinished(); }, 20000)) return QStringLiteral("no answer");
      return sent.result();
    };
    QCOMPARE(handOver(QStringLiteral("take-screenshot")), QStringLiteral("taken"));
    QVERIFY(f.recorder.actions.isEmpty());
    app.finishLaunching();
    QCOMPARE(f.recorder.actions, (QStringList{QStringLiteral("toggle-recording"), QStringLiteral("take-screenshot")}));
    QCOMPARE(handOver(QStringLiteral("open-archive")), QStringLiteral("taken"));
    QTRY_COMPARE(f.recorder.actions.size(), 3);
    QCOMPARE(f.recorder.actions.last(), QStringLiteral("open-archive"));

    QCOMPARE(handOver(QStringLiteral("format-disk")), QStringLiteral("the running copy refused it"));
    app.requestTermination();
    QVERIFY(f.recorder.finished);  // the quit waits for the work in flight
    QCOMPARE(handOver(QStringLiteral("take-screenshot")), QStringLiteral("the running copy refused it"));
    QTest::qWait(100);
    QCOMPARE(f.recorder.actions.size(), 3);
  }

  // Termination ends by writing every settings domain: a value set just before is on disk even
  // though the event loop never ran again.
  void terminationWritesPendingSettings() {
    Fixture f;
    QuilloraApp app({}, f.recorder.hooks(), f.singleInstance, f.scheduler, f.notifications);
    app.finishLaunching();
    UserDefaults defaults(QStringLiteral("termination"), f.home.filePath(QStringLiteral("config")));
    defaults.set(QStringLiteral("LastWrite"), QStringLiteral("kept"));
    QVERIFY(!QFile::exists(defaults.filePath()));
    app.terminateNow();
    QVERIFY(QFile::exists(defaults.filePath()));
    QCOMPARE(UserDefaults(QStringLiteral("termination"), f.home.filePath(QStringLiteral("config"))).stringValue(
                 QStringLiteral("LastWrite")),
             std::optional<QString>(QStringLiteral("kept")));
  }

  void missingSubsystemsAreNamedOnce() {
    Fixture f;
    LogCapture log;
    QuilloraApp app({}, StartupHooks{}, f.singleInstance, f.scheduler, f.notifications);
    QCOMPARE(log.count(QStringLiteral("ℹ️ Start-up: not part of this build, skipped: ")), 1);
    QVERIFY(!log.contains(QStringLiteral("✅ Memory pressure monitoring started")));
    QVERIFY(log.containsInOrder({QStringLiteral("⚙️ initializeApp() called"),
                                 QStringLiteral("✅ Notification categories configured"),
                                 QStringLiteral("✅ Quillora initialization complete")}));
  }
};

QUILLORA_TEST_MAIN(AppStartupTest)
#include "test_app_startup.moc"
