// The App Shortcuts from outside, as the desktop runs them: the session bus and the launcher's
// `quillora --action` entries, against the real application.
#include "platform/testing/test_registry.h"

#include "app/tests/app_bus_actions.h"
#include "app/single_instance_manager.h"
#include "app/tests/quillora_app_process.h"
#include "platform/desktop/single_instance_lock.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_build_paths.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QWidget>
#include <utility>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {

QStringList shortcutScreenshots(const QString& home) {
  QStringList names;
  QDirIterator it(home, {QStringLiteral("Screenshot *.png")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) names << QFileInfo(it.next()).fileName();
  return names;
}

using BusCall = AppBusCall;
BusCall callAction(const QString& method, const QStringList& arguments = {}) { return callAppAction(method, arguments); }

// Something to capture: a blank screen gives an image the screenshot service rightly refuses.
class ShortcutBusyWindow : public QWidget {
 public:
  bool showOnScreen() {
    setGeometry(200, 200, 500, 400);
    show();
    return QTest::qWaitForWindowExposed(this);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QRandomGenerator random(11);
    for (int y = 0; y < height(); y += 8)
      for (int x = 0; x < width(); x += 8) painter.fillRect(x, y, 8, 8, QColor::fromRgb(random.generate() | 0xff000000u));
  }
};

}  // namespace

class AppShortcutsSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void theActionsReachTheRunningCopy() {
    TestEnvironment::IsolatedHome home;
    {
      UserDefaults seed(QStringLiteral("com.orbitalquarry.Quillora"),
                        qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora"));
      seed.set(QStringLiteral("DisplayMode"), QStringLiteral("single"));
      seed.set(QStringLiteral("RecordingEngine"), QStringLiteral("appcore"));
      QVERIFY(seed.synchronize());
    }
    ShortcutBusyWindow busy;
    QVERIFY(busy.showOnScreen());
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ App Shortcuts parameters refreshed")), qPrintable(app.log()));
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));

    BusCall call = callAction(QStringLiteral("TakeScreenshot"), {QStringLiteral("fullscreen")});
    QVERIFY2(call.exitCode == 0, qPrintable(call.output));
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Full screenshot saved")), qPrintable(app.log().right(3000)));
    QTRY_COMPARE_WITH_TIMEOUT(shortcutScreenshots(home.path()).size(), 1, 5000);

    // The launcher's entry: asks the running copy and leaves, successfully (how fast a copy
    // starts and leaves is bench/startup's business: a busy machine can take seconds to load it).
    app.pump(1100);  // the next name gets its own second
    QProcess launcher;
    launcher.start(testBuildPath(QUILLORA_EXECUTABLE), {QStringLiteral("--action"), QStringLiteral("take-screenshot")});
    QVERIFY(launcher.waitForFinished(30000));
    QCOMPARE(launcher.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(shortcutScreenshots(home.path()).size(), 2, 10000);

    // The desktop file's actions run quillora-action, which asks without loading the toolkit.
    app.pump(1100);
    QProcess lean;
    lean.start(testBuildPath(QUILLORA_ACTION_LAUNCHER), {QStringLiteral("take-screenshot")});
    QVERIFY(lean.waitForFinished(30000));
    QCOMPARE(lean.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(shortcutScreenshots(home.path()).size(), 3, 10000);
    for (const QString& name : shortcutScreenshots(home.path()))
      QVERIFY2(QRegularExpression(QStringLiteral("^Screenshot \\d{4}-\\d{2}-\\d{2} at \\d{2}\\.\\d{2}\\.\\d{2}\\.png$")).match(name).hasMatch(),
               qPrintable(name));

    // Refusals: a mode the display mode does not offer, an unknown mode, a target not allowed.
    call = callAction(QStringLiteral("TakeScreenshot"), {QStringLiteral("currentDisplay")});
    QCOMPARE(call.exitCode, 0);
    QVERIFY2(app.waitForLine(QStringLiteral("🚫 QuilloraScreenshotIntent: mode currentDisplay unavailable for display mode single")),
             qPrintable(app.log()));
    call = callAction(QStringLiteral("TakeScreenshot"), {QStringLiteral("Full")});
    QVERIFY(call.exitCode != 0);
    QVERIFY2(call.output.contains(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs")), qPrintable(call.output));
    call = callAction(QStringLiteral("SetRecordingTarget"), {QStringLiteral("window")});
    QVERIFY(call.exitCode != 0);
    QVERIFY2(call.output.contains(QStringLiteral("org.freedesktop.DBus.Error.NotSupported")), qPrintable(call.output));
    QVERIFY2(app.waitForLine(QStringLiteral("🚫 QuilloraSetTargetIntent: target window unavailable (engine=appcore, displayMode=single)")),
             qPrintable(app.log()));
    app.pump(1500);
    QCOMPARE(shortcutScreenshots(home.path()).size(), 3);

    for (const auto& [program, arguments] :
         {std::pair{testBuildPath(QUILLORA_EXECUTABLE), QStringList{QStringLiteral("--action"), QStringLiteral("format-disk")}},
          std::pair{testBuildPath(QUILLORA_ACTION_LAUNCHER), QStringList{QStringLiteral("format-disk")}}}) {
      QProcess unknown;
      unknown.start(program, arguments);
      QVERIFY(unknown.waitForFinished(30000));  // a busy machine takes its time loading a copy
      QCOMPARE(unknown.exitCode(), 2);
      const QString said = QString::fromUtf8(unknown.readAllStandardError());
      QVERIFY(said.contains(QStringLiteral("one of: take-screenshot, toggle-recording")));
      // Each name once.
      const QStringList names = said.section(QStringLiteral("one of: "), 1).section(QLatin1Char('\n'), 0, 0).trimmed().split(QStringLiteral(", "));
      QVERIFY2(QSet<QString>(names.cbegin(), names.cend()).size() == names.size(), qPrintable(names.join(QLatin1Char(' '))));
    }
    QCOMPARE(app.count(QStringLiteral("🚀 QuilloraApp init() called")), 1);
  }

  // The Web Recording target through the bus door, like the others, and still the target after
  // the application starts again.
  void theWebRecordingTargetIsSetOnTheBusAndSurvivesARestart_data() {
    QTest::addColumn<QString>("displayMode");
    QTest::newRow("one display") << QStringLiteral("single");
    QTest::newRow("several displays") << QStringLiteral("multi");
  }
  void theWebRecordingTargetIsSetOnTheBusAndSurvivesARestart() {
    QFETCH(QString, displayMode);
    TestEnvironment::IsolatedHome home;
    const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora");
    {
      UserDefaults seed(QStringLiteral("com.orbitalquarry.Quillora"), folder);
      seed.set(QStringLiteral("DisplayMode"), displayMode);
      seed.set(QStringLiteral("RecordingEngine"), QStringLiteral("sc"));
      seed.set(QStringLiteral("WebRecordingNetworkEnabled"), true);
      QVERIFY(seed.synchronize());
    }
    const auto storedTarget = [&folder] {
      UserDefaults stored(QStringLiteral("com.orbitalquarry.Quillora"), folder);
      return stored.stringOr(QStringLiteral("RecordingTarget"), QString());
    };
    {
      QuilloraAppProcess app;
      QVERIFY2(app.waitForLine(QStringLiteral("✅ App Shortcuts parameters refreshed")), qPrintable(app.log()));
      const BusCall call = callAction(QStringLiteral("SetRecordingTarget"), {QStringLiteral("webRecording")});
      QVERIFY2(call.exitCode == 0, qPrintable(call.output));
      QTRY_COMPARE_WITH_TIMEOUT(storedTarget(), QStringLiteral("webRecording"), 5000);
      app.stop();
    }
    QuilloraAppProcess again;
    QVERIFY2(again.waitForLine(QStringLiteral("✅ AppDelegate initialization complete")), qPrintable(again.log()));
    again.pump(1500);
    QVERIFY2(again.log().contains(QStringLiteral("Loaded recording target: 'webRecording'")), qPrintable(again.log()));
    QVERIFY2(!again.log().contains(QStringLiteral("Adjusted recording target to")), qPrintable(again.log()));
    QCOMPARE(storedTarget(), QStringLiteral("webRecording"));
    again.stop();
    QCOMPARE(storedTarget(), QStringLiteral("webRecording"));
  }

  // With web recording off, the bus refuses the Web Recording target for that reason, not for
  // the engine or the display setup, which offer it.
  void theWebRecordingRefusalNamesItsReason() {
    TestEnvironment::IsolatedHome home;
    const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora");
    {
      UserDefaults seed(QStringLiteral("com.orbitalquarry.Quillora"), folder);
      seed.set(QStringLiteral("RecordingEngine"), QStringLiteral("sc"));
      seed.set(QStringLiteral("WebRecordingNetworkEnabled"), false);
      QVERIFY(seed.synchronize());
    }
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ App Shortcuts parameters refreshed")), qPrintable(app.log()));
    BusCall call = callAction(QStringLiteral("SetRecordingTarget"), {QStringLiteral("webRecording")});
    QVERIFY(call.exitCode != 0);
    QVERIFY2(call.output.contains(QStringLiteral("org.freedesktop.DBus.Error.NotSupported")) &&
                 call.output.contains(QStringLiteral("is not available while web recording is off")),
             qPrintable(call.output));
    QVERIFY2(!call.output.contains(QStringLiteral("engine")), qPrintable(call.output));
    app.stop();
  }

  // A copy started for an action that finds one running without its bus name hands the action
  // over the lock's own channel, through either door: here the running copy never reaches the
  // bus at all.
  void anActionReachesARunningCopyWithoutItsBusName() {
    TestEnvironment::IsolatedHome home;
    ShortcutBusyWindow busy;
    QVERIFY(busy.showOnScreen());
    QProcessEnvironment offTheBus = QProcessEnvironment::systemEnvironment();
    offTheBus.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
    QuilloraAppProcess app(testBuildPath(QUILLORA_EXECUTABLE), {}, offTheBus);
    QVERIFY2(app.waitForLine(QStringLiteral("⚠️ App Shortcuts: no session bus")), qPrintable(app.log()));
    QVERIFY2(app.waitForLine(QStringLiteral("✅ AppDelegate initialization complete")), qPrintable(app.log()));
    int expected = 0;
    for (const auto& [program, arguments] :
         {std::pair{testBuildPath(QUILLORA_EXECUTABLE), QStringList{QStringLiteral("--action"), QStringLiteral("take-screenshot")}},
          std::pair{testBuildPath(QUILLORA_ACTION_LAUNCHER), QStringList{QStringLiteral("take-screenshot")}}}) {
      app.pump(1100);  // the next name gets its own second
      QProcess door;
      door.setProcessChannelMode(QProcess::MergedChannels);
      door.start(program, arguments);
      QVERIFY(door.waitForFinished(30000));
      QVERIFY2(door.exitCode() == 0, door.readAll().constData());
      ++expected;
      const auto saved = [&app] { return app.count(QStringLiteral("✅ Full screenshot saved")); };
      QVERIFY2(QTest::qWaitFor([&] {
                 app.pump(100);
                 return saved() >= expected;
               }, 20000),
               qPrintable(app.log().right(3000)));
      QTRY_COMPARE_WITH_TIMEOUT(shortcutScreenshots(home.path()).size(), expected, 10000);
    }
    QCOMPARE(app.count(QStringLiteral("📨 App Shortcuts: a later copy handed over the action take-screenshot")), 2);
    QCOMPARE(app.count(QStringLiteral("🚀 QuilloraApp init() called")), 1);
  }

  // An action while the running copy is still starting up (held there: it has the lock, but its
  // event loop has not run) waits for it and happens once, whichever way it went in.
  void anActionWhileTheRunningCopyStartsHappensOnce() {
    TestEnvironment::IsolatedHome home;
    ShortcutBusyWindow busy;
    QVERIFY(busy.showOnScreen());
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Single instance lock acquired successfully")), qPrintable(app.log()));
    QCOMPARE(::kill(pid_t(app.processId()), SIGSTOP), 0);
    auto resume = qScopeGuard([&app] { ::kill(pid_t(app.processId()), SIGCONT); });
    QProcess door;
    door.setProcessChannelMode(QProcess::MergedChannels);
    door.start(testBuildPath(QUILLORA_EXECUTABLE), {QStringLiteral("--action"), QStringLiteral("take-screenshot")});
    QVERIFY(door.waitForStarted());
    // Held past the time the later copy needs to find it, well inside what it waits for an answer.
    QTest::qWait(1500);
    QCOMPARE(::kill(pid_t(app.processId()), SIGCONT), 0);
    resume.dismiss();
    QVERIFY(door.waitForFinished(30000));
    QVERIFY2(door.exitCode() == 0, door.readAll().constData());
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Full screenshot saved")), qPrintable(app.log().right(3000)));
    app.pump(2000);
    QCOMPARE(app.count(QStringLiteral("✅ Full screenshot saved")), 1);
    QCOMPARE(shortcutScreenshots(home.path()).size(), 1);
  }

  // A running copy that answers late (held here, stopped) still performs the action: the door
  // waits long enough for a slow copy, and when even that is not enough it says the action may
  // still happen instead of calling it a failure.
  void aLateAnswerIsWaitedForAndNeverCalledAFailure() {
    TestEnvironment::IsolatedHome home;
    ShortcutBusyWindow busy;
    QVERIFY(busy.showOnScreen());
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ App Shortcuts parameters refreshed")), qPrintable(app.log()));
    const pid_t pid = pid_t(app.processId());
    auto resume = qScopeGuard([pid] { ::kill(pid, SIGCONT); });
    const auto saved = [&app] { return app.count(QStringLiteral("✅ Full screenshot saved")); };
    const auto runHeld = [&](const QString& program, const QStringList& arguments, int heldMs, QString* said) {
      app.pump(1100);  // the next name gets its own second
      QProcess door;
      door.setProcessChannelMode(QProcess::MergedChannels);
      if (::kill(pid, SIGSTOP) != 0) return -1;
      door.start(program, arguments);
      door.waitForFinished(heldMs);
      ::kill(pid, SIGCONT);
      door.waitForFinished(30000);
      *said = QString::fromUtf8(door.readAll());
      return door.exitStatus() == QProcess::NormalExit ? door.exitCode() : -1;
    };
    int expected = 0;
    for (const auto& [program, arguments] :
         {std::pair{testBuildPath(QUILLORA_EXECUTABLE), QStringList{QStringLiteral("--action"), QStringLiteral("take-screenshot")}},
          std::pair{testBuildPath(QUILLORA_ACTION_LAUNCHER), QStringList{QStringLiteral("take-screenshot")}}}) {
      QString said;
      QCOMPARE(runHeld(program, arguments, 3000, &said), 0);
      QVERIFY2(!said.contains(QStringLiteral("❌")), qPrintable(said));
      ++expected;
      QVERIFY2(QTest::qWaitFor([&] {
                 app.pump(100);
                 return saved() >= expected;
               }, 20000),
               qPrintable(app.log().right(3000)));
    }

    // Held past what the door waits: it leaves unsuccessfully, saying the action may still come.
    QString said;
    const int status = runHeld(testBuildPath(QUILLORA_ACTION_LAUNCHER), {QStringLiteral("take-screenshot")}, 30000, &said);
    resume.dismiss();
    QVERIFY2(status == 1, qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("Quillora did not answer within 10 seconds; it may still perform “take-screenshot” when it does")),
             qPrintable(said));
    QVERIFY2(!said.contains(QStringLiteral("❌")), qPrintable(said));
    ++expected;
    QVERIFY2(QTest::qWaitFor([&] {
               app.pump(100);
               return saved() >= expected;
             }, 20000),
             qPrintable(app.log().right(3000)));
    app.pump(1500);
    QCOMPARE(saved(), expected);
    QTRY_COMPARE_WITH_TIMEOUT(shortcutScreenshots(home.path()).size(), expected, 10000);
  }

  // cancel-selection ends the selection tool that is up for a screenshot, as a cancelled
  // selection: the tool's window goes, nothing is saved.
  void cancelSelectionEndsTheRunningSelectionTool() {
    TestEnvironment::IsolatedHome home;
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ App Shortcuts parameters refreshed")), qPrintable(app.log()));
    const auto runDoor = [](const QString& name) {
      QProcess door;
      door.setProcessChannelMode(QProcess::MergedChannels);
      door.start(testBuildPath(QUILLORA_ACTION_LAUNCHER), {name});
      door.waitForFinished(30000);
      return door.exitStatus() == QProcess::NormalExit ? door.exitCode() : -1;
    };
    const auto toolShown = [] {
      QProcess search;
      search.start(QStringLiteral("/usr/bin/xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                       QStringLiteral("--name"), QStringLiteral("quillora-screencapture selection")});
      search.waitForFinished(10000);
      return search.exitStatus() == QProcess::NormalExit && search.exitCode() == 0;
    };
    QCOMPARE(runDoor(QStringLiteral("screenshot-selection")), 0);
    QVERIFY2(app.waitForLine(QStringLiteral("🚀 HOTKEY: screencapture started (interactive=yes)")), qPrintable(app.log()));
    QVERIFY(QTest::qWaitFor([&] { return app.pump(100), toolShown(); }, 10000));
    QCOMPARE(runDoor(QStringLiteral("cancel-selection")), 0);
    QVERIFY2(QTest::qWaitFor([&] { return app.pump(100), !toolShown(); }, 10000), qPrintable(app.log().right(3000)));
    QVERIFY2(app.waitForLine(QStringLiteral("🛑 Screenshot canceled by user (interactive")), qPrintable(app.log().right(3000)));
    app.pump(1000);
    QCOMPARE(app.count(QStringLiteral("🎯 HOTKEY: No active selection to cancel")), 0);
    QCOMPARE(app.count(QStringLiteral("❌ Screenshot failed")), 0);
    QVERIFY(shortcutScreenshots(home.path()).isEmpty());
  }

  // A lock held by a copy that cannot be reached: the action is not done, and the later copy says
  // so and fails rather than leaving as if it were.
  void anActionNoCopyCanTakeFailsAndSaysSo() {
    TestEnvironment::IsolatedHome home;
    QVERIFY(QDir().mkpath(StandardFolders::runtime()));
    SingleInstanceLock held(QDir(StandardFolders::runtime()).filePath(SingleInstanceManager::lockName + QStringLiteral(".lock")));
    QCOMPARE(held.tryAcquire().outcome, SingleInstanceLock::Outcome::acquired);
    for (const auto& [program, arguments] :
         {std::pair{testBuildPath(QUILLORA_EXECUTABLE), QStringList{QStringLiteral("--action"), QStringLiteral("take-screenshot")}},
          std::pair{testBuildPath(QUILLORA_ACTION_LAUNCHER), QStringList{QStringLiteral("take-screenshot")}}}) {
      QProcess door;
      door.setProcessChannelMode(QProcess::MergedChannels);
      door.start(program, arguments);
      QVERIFY(door.waitForFinished(30000));
      const QString said = QString::fromUtf8(door.readAll());
      QVERIFY2(door.exitStatus() == QProcess::NormalExit && door.exitCode() == 1, qPrintable(said));
      QVERIFY2(said.contains(QStringLiteral("❌ Quillora is running but could not be given the action “take-screenshot”")),
               qPrintable(said));
    }
    QVERIFY(shortcutScreenshots(home.path()).isEmpty());
  }

  // With no copy running the launcher's entry becomes the application (same process), which
  // performs the action once it has launched.
  void withNoCopyRunningTheLauncherStartsOne() {
    TestEnvironment::IsolatedHome home;
    ShortcutBusyWindow busy;
    QVERIFY(busy.showOnScreen());
    QuilloraAppProcess app(testBuildPath(QUILLORA_ACTION_LAUNCHER), {QStringLiteral("take-screenshot")});
    QVERIFY2(app.waitForLine(QStringLiteral("✅ AppDelegate initialization complete")), qPrintable(app.log()));
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Full screenshot saved")), qPrintable(app.log().right(3000)));
    QTRY_COMPARE_WITH_TIMEOUT(shortcutScreenshots(home.path()).size(), 1, 5000);
  }
};

QUILLORA_TEST_MAIN(AppShortcutsSessionTest)
#include "test_app_shortcuts_session.moc"
