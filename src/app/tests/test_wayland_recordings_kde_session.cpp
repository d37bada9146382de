// Stops and cancels of the real application while KDE Plasma's screen-share chooser is up (KWin
// with KDE's own portal backend). No input reaches KDE's dialogs here: its chooser is watched
// through KWin's list of windows, and must go by itself when the application gives up on it.
#include "platform/testing/test_registry.h"

#include "app/tests/wayland_doors_support.h"
#include "app/tests/wayland_recording_support.h"
#include "platform/testing/test_environment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <csignal>
#include <optional>

// Named: the area compiles in unity batches.
namespace KdeChooserStops {

using namespace WaylandRecordingSupport;

// Waits (bounded) for a chooser of KDE's that is not one of `before`; its id, empty when none showed.
QString waitForNewChooser(QuilloraAppProcess& app, const QStringList& before = {}, int timeoutMs = 30000) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < timeoutMs) {
    for (const QString& id : KdeDesktop::choosers())
      if (!before.contains(id)) return id;
    app.pump(50);
  }
  return {};
}

// The milliseconds from `since` until KDE's chooser `id` was no longer on the desktop; -1 when it
// still was `timeoutMs` after.
qint64 goneAfter(QuilloraAppProcess& app, const QString& id, const QElapsedTimer& since, int timeoutMs = 10000) {
  while (since.elapsed() < timeoutMs) {
    if (!KdeDesktop::choosers().contains(id)) return since.elapsed();
    app.pump(20);
  }
  return -1;
}

bool runCommand(const QString& program, const QStringList& arguments) {
  QProcess command;
  command.setProcessChannelMode(QProcess::MergedChannels);
  command.start(program, arguments);
  return command.waitForFinished(30000) && command.exitStatus() == QProcess::NormalExit && command.exitCode() == 0;
}

// The same start or stop of a recording through each of the application's doors.
bool toggleRecordingThrough(const QString& door) {
  if (door == QLatin1String("launcher"))
    return runCommand(testBuildPath(QUILLORA_EXECUTABLE), {QStringLiteral("--action"), QStringLiteral("toggle-recording")});
  if (door == QLatin1String("hot-key command"))
    return runCommand(testBuildPath(QUILLORA_ACTION_LAUNCHER), {QStringLiteral("recording-toggle")});
  return bool(callAppAction(QStringLiteral("ToggleRecording")));
}

bool askFor(const QString& capture, const QString& door = {}) {
  return capture == QLatin1String("window") ? bool(callAppAction(QStringLiteral("TakeScreenshot"), {QStringLiteral("window")}))
                                            : toggleRecordingThrough(door);
}

QString loadAverage() {
  QFile load(QStringLiteral("/proc/loadavg"));
  return load.open(QIODevice::ReadOnly) ? QString::fromLatin1(load.readAll()).section(QLatin1Char(' '), 0, 2) : QString();
}


}  // namespace KdeChooserStops

using namespace KdeChooserStops;

class WaylandRecordingsKdeSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_KDE_SESSION(); }

  // A recording or a window still given up on while KDE's chooser is up: the chooser goes at once
  // (the time is printed), nothing is said or saved, KDE's portal lives on, and the next start
  // opens a chooser of its own.
  void aStopWhileKdesChooserIsUpTakesItDown_data() {
    QTest::addColumn<QString>("capture");
    QTest::addColumn<QString>("door");
    QTest::newRow("recording, stopped on the bus") << QStringLiteral("recording") << QStringLiteral("bus");
    QTest::newRow("recording, stopped by quillora --action") << QStringLiteral("recording") << QStringLiteral("launcher");
    QTest::newRow("recording, stopped by the hot-key command") << QStringLiteral("recording") << QStringLiteral("hot-key command");
    QTest::newRow("recording, Cancel Selection") << QStringLiteral("recording") << QStringLiteral("cancel-selection");
    QTest::newRow("recording, quit by SIGTERM") << QStringLiteral("recording") << QStringLiteral("quit");
    QTest::newRow("window still, Cancel Selection") << QStringLiteral("window") << QStringLiteral("cancel-selection");
    QTest::newRow("window still, a newer one") << QStringLiteral("window") << QStringLiteral("newer");
    QTest::newRow("window still, quit by SIGTERM") << QStringLiteral("window") << QStringLiteral("quit");
  }

  void aStopWhileKdesChooserIsUpTakesItDown() {
    QFETCH(QString, capture);
    QFETCH(QString, door);
    TestEnvironment::IsolatedHome home;
    QVERIFY(seed(QStringLiteral("sc"), QStringLiteral("main")));
    QuilloraAppProcess app;
    const KeptLog kept(app, QStringLiteral("quillora-kde-stop-in-chooser"));
    QVERIFY2(ready(app), qPrintable(app.log()));
    QVERIFY(KdeDesktop::choosers().isEmpty());

    QVERIFY(askFor(capture, door));
    const QString chooser = waitForNewChooser(app);
    QVERIFY2(!chooser.isEmpty(), qPrintable(QStringLiteral("KDE's chooser never showed\n") + app.log().right(3000)));
    const qint64 portal = KdeDesktop::portalBackendPid();
    QVERIFY(portal > 0);
    // What KDE draws first; a stop before it is done would be a different case.
    app.pump(500);

    QElapsedTimer since;
    since.start();
    QString newer;
    if (door == QLatin1String("quit")) {
      QVERIFY(::kill(pid_t(app.processId()), SIGTERM) == 0);
    } else if (door == QLatin1String("cancel-selection")) {
      QVERIFY(runCommand(testBuildPath(QUILLORA_EXECUTABLE), {QStringLiteral("--action"), door}));
    } else if (door == QLatin1String("newer")) {
      // Timed from when the application takes it: just after a start it may come late (that
      // wait is printed), and the older chooser's going is what is measured.
      const QString taken = QStringLiteral("Executing hotkey action: screenshot_window");
      QVERIFY(askFor(capture));
      while (app.count(taken) < 2 && since.elapsed() < 30000) app.pump(20);
      QVERIFY2(app.count(taken) == 2, qPrintable(QStringLiteral("the newer window still was never taken\n") + app.log().right(3000)));
      qInfo("the newer window still was taken %lld ms after it was asked for", since.elapsed());
      since.restart();
    } else {
      QVERIFY(toggleRecordingThrough(door));
    }
    const qint64 gone = goneAfter(app, chooser, since);
    qInfo("KDE's chooser went %lld ms after the %s (load %s)", gone, qPrintable(door), qPrintable(loadAverage()));
    QVERIFY2(gone >= 0, qPrintable(QStringLiteral("KDE's chooser is still up 10 s after the stop\n") + app.log().right(3000)));
    if (door == QLatin1String("newer")) {
      newer = waitForNewChooser(app, {chooser});
      QVERIFY2(!newer.isEmpty(), "the newer window still opened no chooser of its own");
      QCOMPARE(KdeDesktop::choosers(), QStringList{newer});
      QVERIFY(runCommand(testBuildPath(QUILLORA_EXECUTABLE), {QStringLiteral("--action"), QStringLiteral("cancel-selection")}));
      QVERIFY2(goneAfter(app, newer, since, 20000) >= 0, "the newer chooser stayed after a Cancel Selection");
    }
    app.pump(1500);
    QCOMPARE(KdeDesktop::portalBackendPid(), portal);
    QVERIFY2(noticesButTheStartOne().isEmpty(), qPrintable(noticesButTheStartOne().join(QLatin1Char('\n'))));
    QVERIFY(movies().isEmpty());
    QVERIFY(WaylandDoors::savedScreenshots(home.path()).isEmpty());
    QVERIFY2(!app.log().contains(QLatin1String("recording started successfully")), qPrintable(app.log().right(3000)));

    std::optional<QuilloraAppProcess> again;
    if (door == QLatin1String("quit")) {
      QVERIFY2(app.waitForExit(15000), qPrintable(app.log().right(3000)));
      QVERIFY2(ready(again.emplace()), qPrintable(again->log()));
    }
    QuilloraAppProcess& next = again ? *again : app;
    const KeptLog keptNext(next, QStringLiteral("quillora-kde-start-after-stop"));
    // A start right after: a chooser of its own, with no word of the one before.
    QVERIFY(askFor(capture, door == QLatin1String("quit") ? QStringLiteral("bus") : door));
    const QString fresh = waitForNewChooser(next, {chooser, newer});
    QVERIFY2(!fresh.isEmpty(), qPrintable(QStringLiteral("no chooser for the next start\n") + next.log().right(3000)));
    QVERIFY2(!next.log().contains(QLatin1String("still open")), qPrintable(next.log().right(3000)));
    QVERIFY(runCommand(testBuildPath(QUILLORA_EXECUTABLE), {QStringLiteral("--action"), QStringLiteral("cancel-selection")}));
    QElapsedTimer cancelled;
    cancelled.start();
    QVERIFY2(goneAfter(next, fresh, cancelled) >= 0, "the next chooser stayed after a Cancel Selection");
    next.pump(1000);
    QCOMPARE(KdeDesktop::portalBackendPid(), portal);
    QVERIFY2(noticesButTheStartOne().isEmpty(), qPrintable(noticesButTheStartOne().join(QLatin1Char('\n'))));
    next.stop();
  }
};

QUILLORA_TEST_MAIN(WaylandRecordingsKdeSessionTest)
#include "test_wayland_recordings_kde_session.moc"
