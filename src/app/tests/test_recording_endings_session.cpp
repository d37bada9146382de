// Recordings under way when something ends the application or the recording itself: a signal, the
// session's end, the display going away, a new start during the stop. Whatever ends it, the
// recording is finished as a playable movie, listed once, with one notice that tells the truth.
#include "platform/testing/test_registry.h"

#include "app/tests/camera_app_seed.h"
#include "app/tests/quillora_app_process.h"

#include "platform/desktop/tests/fixtures/dbus_mock_calls.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/tmpfs_mount.h"
#include "platform/testing/tray_host.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <optional>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/tests/fixtures/mini_session_manager.h"
#include "app/tests/fixtures/stand_in_gnome_session_manager.h"
#include "app/tests/fixtures/private_display.h"

#include "app/tests/fixtures/recording_fault_tools.h"

class RecordingEndingsSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  // Logout terminates the application 5 s into a recording (SIGTERM), or the terminal that
  // started it closes (SIGHUP) or interrupts it (SIGINT): it finishes the file before it leaves
  // (well within the session manager's patience) — a standard movie, listed once. A second
  // signal while that runs (systemd follows a session scope's SIGTERM with SIGHUP) joins it.
  void terminationFinishesTheRecording_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("thenSignal");
    for (const auto& [name, number] : {std::pair{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}}) {
      QTest::addRow("screen engine %s", name) << QStringLiteral("sc") << QStringLiteral("MobilityCore") << number << 0;
      QTest::addRow("AppCore %s", name) << QStringLiteral("appcore") << QStringLiteral("AppCore") << number << 0;
    }
    QTest::newRow("screen engine SIGTERM then SIGHUP") << QStringLiteral("sc") << QStringLiteral("MobilityCore") << int(SIGTERM) << int(SIGHUP);
    QTest::newRow("AppCore SIGTERM then SIGTERM") << QStringLiteral("appcore") << QStringLiteral("AppCore") << int(SIGTERM) << int(SIGTERM);
  }
  void terminationFinishesTheRecording() {
    QFETCH(QString, engine);
    QFETCH(QString, label);
    QFETCH(int, signalNumber);
    QFETCH(int, thenSignal);
    TestEnvironment::IsolatedHome home;
    faultSeed(engine);
    const int noticesBefore = faultNotices().size();
    QuilloraAppProcess app;
    QVERIFY2(faultStartRecording(app, label), qPrintable(app.log()));
    app.pump(5000);
    QVERIFY(::kill(pid_t(app.processId()), signalNumber) == 0);
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    if (thenSignal != 0) {
      QTest::qSleep(10);
      QVERIFY(::kill(pid_t(app.processId()), thenSignal) == 0);
    }
    QVERIFY2(app.waitForExit(10000), qPrintable(app.log()));
    qInfo("the application left %lld ms after signal %d", sinceSignal.elapsed(), signalNumber);
    QVERIFY2(app.contains(QStringLiteral("✅ Quit: recording finished, quitting")), qPrintable(app.log()));

    const QStringList movies = faultMovies();
    QCOMPARE(movies.size(), 1);
    QVERIFY(!MediaTools::hasTopLevelBox(movies.first(), "moof"));
    const MediaTools::FrameCount count = MediaTools::countFrames(movies.first());
    QVERIFY2(count.ok && count.errors.isEmpty(), qPrintable(count.errors));
    const double seconds =
        MediaTools::ffprobe(movies.first()).value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    QVERIFY2(seconds > 4.0, qPrintable(QString::number(seconds)));
    QCOMPARE(faultHistoryCount(QFileInfo(movies.first()).fileName()), 1);
    QCOMPARE(faultNotices().mid(noticesBefore).filter(QStringLiteral("Recording Saved\n")).size(), 1);
    QVERIFY(QDir(faultVideos()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden).isEmpty());
  }

  // A start asked for once the quit has begun — by the hot key while the recording the quit
  // stops is still being finished, or through `quillora --action` while a screenshot asked for
  // just before is being saved — is refused and says why: no recording starts, no movie or unfinished-movie
  // mark is left, the application leaves cleanly, and the screenshot is either saved and listed
  // or not there at all.
  void aStartAfterTheQuitBeganIsRefused_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("recordingFirst");
    for (const auto& [name, number] : {std::pair{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}}) {
      QTest::addRow("screen engine recording, %s", name) << QStringLiteral("sc") << QStringLiteral("MobilityCore") << number << true;
      QTest::addRow("AppCore recording, %s", name) << QStringLiteral("appcore") << QStringLiteral("AppCore") << number << true;
      QTest::addRow("screen engine screenshot, %s", name) << QStringLiteral("sc") << QStringLiteral("MobilityCore") << number << false;
      QTest::addRow("AppCore screenshot, %s", name) << QStringLiteral("appcore") << QStringLiteral("AppCore") << number << false;
    }
  }
  void aStartAfterTheQuitBeganIsRefused() {
    QFETCH(QString, engine);
    QFETCH(QString, label);
    QFETCH(int, signalNumber);
    QFETCH(bool, recordingFirst);
    TestEnvironment::IsolatedHome home;
    faultSeed(engine);
    const int noticesBefore = faultNotices().size();
    // The launcher's exit code; none when it did not leave in time, having become the application
    // itself (the first one had gone).
    const auto action = [](const QString& name) -> std::optional<int> {
      QProcess launcher;
      launcher.setProcessChannelMode(QProcess::MergedChannels);
      launcher.start(testBuildPath(QUILLORA_EXECUTABLE), {QStringLiteral("--action"), name});
      if (!launcher.waitForFinished(20000)) {
        launcher.kill();
        launcher.waitForFinished(3000);
        qInfo("quillora --action %s did not leave:\n%s", qPrintable(name), launcher.readAll().right(3000).constData());
        return std::nullopt;
      }
      if (launcher.exitCode() != 0)
        qInfo("quillora --action %s: exit %d\n%s", qPrintable(name), launcher.exitCode(), launcher.readAll().constData());
      return launcher.exitCode();
    };
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    const QString started = QStringLiteral("✅ ") + label + QStringLiteral(" recording started successfully");
    if (recordingFirst) {
      QCOMPARE(action(QStringLiteral("toggle-recording")), std::optional<int>(0));
      QVERIFY2(app.waitForLine(started, 30000), qPrintable(app.log()));
      app.pump(3000);
      QVERIFY(::kill(pid_t(app.processId()), signalNumber) == 0);
      app.pump(50);
    } else {
      QCOMPARE(action(QStringLiteral("capture-all-displays")), std::optional<int>(0));
      QVERIFY(::kill(pid_t(app.processId()), signalNumber) == 0);
    }
    // A recording finishes in well under the time a launcher takes to start: the hot key asks
    // while it does. A quit about to end no longer answers the bus (the launcher says so and
    // fails); one that answers refuses.
    std::optional<int> late = 0;
    if (recordingFirst) faultHotKey(QStringLiteral("super+shift+r"));
    else late = action(QStringLiteral("toggle-recording"));
    QVERIFY2(late, qPrintable(app.log()));
    QVERIFY2(app.waitForExit(15000), qPrintable(app.log()));
    QVERIFY2(app.exitedCleanly(), qPrintable(app.log()));

    QCOMPARE(app.count(started), recordingFirst ? 1 : 0);
    const QStringList notices = faultNotices().mid(noticesBefore);
    // The start reached the application (a screen-engine recording may be finished, and the
    // application gone, before the hot key is pressed).
    const bool asked = *late == 0 && app.count(QStringLiteral("🎯 Screen Recording triggered from")) > (recordingFirst ? 1 : 0);
    qInfo(asked ? "the start reached the quitting application" : "the application had left before the start");
    if (asked)
      QVERIFY2(notices.contains(QStringLiteral("New Recording Not Started\nQuillora is quitting.")),
               qPrintable(notices.join(QStringLiteral("\n--\n")) + QLatin1Char('\n') + app.log()));
    const QStringList movies = faultMovies();
    QVERIFY2(movies.size() == (recordingFirst ? 1 : 0), qPrintable(movies.join(QLatin1Char('\n'))));
    for (const QString& movie : movies) {
      QVERIFY(!MediaTools::hasTopLevelBox(movie, "moof"));
      QCOMPARE(faultHistoryCount(QFileInfo(movie).fileName()), 1);
    }
    QVERIFY(QDir(faultVideos()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden).isEmpty());
    const QDir marks(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Quillora/UnfinishedRecordings"));
    QVERIFY2(marks.entryList(QDir::Files | QDir::Hidden).isEmpty(), qPrintable(marks.entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' '))));
    QDirIterator stills(home.path(), {QStringLiteral("Screenshot *"), QStringLiteral(".*Screenshot*")},
                        QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (stills.hasNext()) {
      const QFileInfo still(stills.next());
      QVERIFY2(!still.fileName().startsWith(QLatin1Char('.')), qPrintable(still.absoluteFilePath()));
      QVERIFY2(still.size() > 0 && faultHistoryCount(still.fileName()) == 1, qPrintable(still.absoluteFilePath()));
    }
  }

  // The desktop's session manager ends the session ("Shutdown", then "Immediately": save
  // yourselves for a shutdown, then die) while a recording runs: the recording is finished, a
  // standard movie listed once with one notice, before the application leaves.
  void theSessionManagersEndFinishesTheRecording() {
    TestEnvironment::IsolatedHome home;
    faultSeed(QStringLiteral("sc"));
    MiniSessionManager manager;
    QVERIFY(!manager.address().isEmpty());
    const int noticesBefore = faultNotices().size();
    qputenv("SESSION_MANAGER", manager.address());
    QuilloraAppProcess app;
    qunsetenv("SESSION_MANAGER");
    QVERIFY2(faultStartRecording(app, QStringLiteral("MobilityCore")), qPrintable(app.log()));
    QTRY_COMPARE_WITH_TIMEOUT(manager.registered(), 1, 10000);
    app.pump(3000);
    manager.endSession();
    QTRY_COMPARE_WITH_TIMEOUT(manager.toldToDie(), 1, 10000);
    QVERIFY2(app.waitForExit(15000), qPrintable(app.log()));
    QVERIFY2(app.contains(QStringLiteral("✅ Quit: recording finished, quitting")), qPrintable(app.log()));
    QVERIFY2(app.contains(QStringLiteral("🔓 Single instance lock released")), qPrintable(app.log()));

    faultCheckTheOneFinishedMovie(noticesBefore);
  }

  // GNOME's session manager ends the session while a recording runs: asked whether the session may
  // end, the application says yes at once (quit protection does not hold a logout); told to end,
  // it finishes the recording — a standard movie, listed once, one notice — and only then answers,
  // and leaves when it is stopped.
  void theGnomeSessionsEndFinishesTheRecording() {
    TestEnvironment::IsolatedHome home;
    faultSeed(QStringLiteral("sc"));
    StandInGnomeSessionManager manager;
    QVERIFY(manager.waitForLine(QStringLiteral("ready"), 10000));
    const int noticesBefore = faultNotices().size();
    QuilloraAppProcess app;
    QVERIFY2(faultStartRecording(app, QStringLiteral("MobilityCore")), qPrintable(app.log()));
    QTRY_VERIFY_WITH_TIMEOUT(!manager.registrationOf(app.processId()).isEmpty(), 10000);
    const QStringList registration = manager.registrationOf(app.processId());
    QCOMPARE(registration.value(0), QStringLiteral("quillora"));
    const QString client = registration.value(2);
    app.pump(3000);
    manager.endSessionOf(client);
    QVERIFY2(manager.waitForLine(QStringLiteral("response query ") + client + QStringLiteral(" yes"), 5000),
             qPrintable(manager.output() + QLatin1Char('\n') + app.log()));
    QVERIFY2(manager.waitForLine(QStringLiteral("response end ") + client + QStringLiteral(" yes"), 15000),
             qPrintable(manager.output() + QLatin1Char('\n') + app.log()));
    QVERIFY2(app.waitForExit(10000), qPrintable(app.log()));
    // The answer came once the file was finished.
    QVERIFY2(app.contains(QStringLiteral("✅ Quit: recording finished, quitting")), qPrintable(app.log()));
    QVERIFY2(app.contains(QStringLiteral("🔓 Single instance lock released")), qPrintable(app.log()));
    QCOMPARE(manager.count(QStringLiteral("response end ") + client), 1);
    // The manager ended us itself: leaving its session again would be asking for nothing.
    QCOMPARE(manager.count(QStringLiteral("unregistered ") + client), 0);
    qInfo("%s", qPrintable(manager.output()));

    faultCheckTheOneFinishedMovie(noticesBefore);
  }

  // Only the copy that runs is the session's client: a second copy, which hands over and leaves,
  // never registers (the manager would count it as a client that died) — also when the running
  // copy is slow to take the hand-over, so that the second one is still there to be answered.
  void aSecondCopyIsNoClientOfTheSession_data() {
    QTest::addColumn<bool>("firstCopyBusy");
    QTest::newRow("the running copy answers") << false;
    QTest::newRow("the running copy is busy") << true;
  }
  void aSecondCopyIsNoClientOfTheSession() {
    QFETCH(bool, firstCopyBusy);
    TestEnvironment::IsolatedHome home;
    StandInGnomeSessionManager manager;
    QVERIFY(manager.waitForLine(QStringLiteral("ready"), 10000));
    QuilloraAppProcess first;
    QTRY_VERIFY_WITH_TIMEOUT(!manager.registrationOf(first.processId()).isEmpty(), 15000);
    if (firstCopyBusy) QVERIFY(::kill(pid_t(first.processId()), SIGSTOP) == 0);
    QuilloraAppProcess second;
    const bool left = second.waitForExit(15000);
    if (firstCopyBusy) QVERIFY(::kill(pid_t(first.processId()), SIGCONT) == 0);
    QVERIFY2(left, qPrintable(second.log()));
    QVERIFY2(second.contains(QStringLiteral("Another instance is already running")), qPrintable(second.log()));
    first.pump(1000);
    QVERIFY2(manager.registrationOf(second.processId()).isEmpty(), qPrintable(manager.output()));
    // One that asked and left before it was answered.
    QVERIFY2(manager.registrationOf(0).isEmpty(), qPrintable(manager.output()));
  }

  // A session manager that comes up after us, or comes back after it died, is registered with;
  // the one that went is forgotten, and the new one's end of the session ends us as at logout.
  void aSessionManagerThatComesLaterIsRegisteredWith() {
    TestEnvironment::IsolatedHome home;
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    {
      StandInGnomeSessionManager manager;
      QVERIFY(manager.waitForLine(QStringLiteral("ready"), 10000));
      QTRY_VERIFY2_WITH_TIMEOUT(!manager.registrationOf(app.processId()).isEmpty(), qPrintable(manager.output()), 10000);
    }
    StandInGnomeSessionManager restarted;
    QVERIFY(restarted.waitForLine(QStringLiteral("ready"), 10000));
    QTRY_VERIFY2_WITH_TIMEOUT(!restarted.registrationOf(app.processId()).isEmpty(), qPrintable(restarted.output() + app.log()), 10000);
    const QStringList registration = restarted.registrationOf(app.processId());
    // The start-up id named the session's start of us, not this manager's.
    QCOMPARE(registration.value(1), QStringLiteral("-"));
    const QString client = registration.value(2);
    restarted.endSessionOf(client);
    QVERIFY2(restarted.waitForLine(QStringLiteral("response end ") + client + QStringLiteral(" yes"), 15000),
             qPrintable(restarted.output() + QLatin1Char('\n') + app.log()));
    QVERIFY2(app.waitForExit(10000), qPrintable(app.log()));
    QCOMPARE(restarted.count(QStringLiteral("response end ") + client), 1);
  }

  // A manager that ends our session the moment we have registered (its first signal right behind
  // its answer) is answered, and the end of the session ends us.
  void aSessionEndedAtOnceAfterRegisteringIsAnswered() {
    TestEnvironment::IsolatedHome home;
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    const qint64 pid = app.processId();  // asked of the process once it has left, it is 0
    StandInGnomeSessionManager manager(true);
    QVERIFY(manager.waitForLine(QStringLiteral("ready"), 10000));
    QTRY_VERIFY2_WITH_TIMEOUT(!manager.registrationOf(pid).isEmpty(), qPrintable(manager.output()), 10000);
    const QString client = manager.registrationOf(pid).value(2);
    QVERIFY2(manager.waitForLine(QStringLiteral("response end ") + client + QStringLiteral(" yes"), 30000),
             qPrintable(manager.output()));
    QVERIFY2(app.waitForExit(10000), qPrintable(app.log()));
  }

  // A quit of our own (the tray menu's Quit, a signal) leaves the session manager's session, so
  // that it does not wait on, or report, a client that has gone.
  void aQuitOfOurOwnLeavesTheSession_data() {
    QTest::addColumn<bool>("byTheTrayMenu");
    QTest::newRow("tray menu Quit") << true;
    QTest::newRow("SIGTERM") << false;
  }
  void aQuitOfOurOwnLeavesTheSession() {
    QFETCH(bool, byTheTrayMenu);
    TestEnvironment::IsolatedHome home;
    if (byTheTrayMenu && TrayHost::executable().isEmpty()) QSKIP("trayer is not installed (scripts/bootstrap)");
    TrayHost tray;
    if (byTheTrayMenu) QVERIFY(tray.start());
    StandInGnomeSessionManager manager;
    QVERIFY(manager.waitForLine(QStringLiteral("ready"), 10000));
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    QTRY_VERIFY_WITH_TIMEOUT(!manager.registrationOf(app.processId()).isEmpty(), 10000);
    const QString client = manager.registrationOf(app.processId()).value(2);
    if (byTheTrayMenu) {
      std::optional<QPoint> icon;
      QTRY_VERIFY2_WITH_TIMEOUT((icon = TrayHost::iconCentre(QStringLiteral("Quillora"))).has_value(),
                                qPrintable(TrayHost::windowTree()), 10000);
      QVERIFY2(TrayHost::openMenu(*icon, QStringLiteral("Quillora")), "the tray menu never showed");
      SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Return")});
    } else {
      QVERIFY(::kill(pid_t(app.processId()), SIGTERM) == 0);
    }
    QVERIFY2(app.waitForExit(15000), qPrintable(app.log()));
    QVERIFY2(manager.waitForLine(QStringLiteral("unregistered ") + client, 3000),
             qPrintable(manager.output() + QLatin1Char('\n') + app.log()));
  }

  // The display goes away 4 s into a recording (the X server ends with the session, or dies):
  // the toolkit ends the process, but first the recording is stopped and its file finished as at
  // a quit — a standard movie of the whole time, listed once, "Recording Saved" — and the clean-up
  // that follows a quit runs. At a logout SIGTERM usually comes first: the display going away
  // then joins the finishing it started.
  void aLostDisplayFinishesTheRecording_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("terminatedFirst");
    QTest::newRow("screen engine") << QStringLiteral("sc") << QStringLiteral("MobilityCore") << false;
    QTest::newRow("AppCore") << QStringLiteral("appcore") << QStringLiteral("AppCore") << false;
    QTest::newRow("screen engine, SIGTERM first") << QStringLiteral("sc") << QStringLiteral("MobilityCore") << true;
  }
  void aLostDisplayFinishesTheRecording() {
    QFETCH(QString, engine);
    QFETCH(QString, label);
    QFETCH(bool, terminatedFirst);
    TestEnvironment::IsolatedHome home;
    faultSeed(engine);
    PrivateDisplay display;
    QVERIFY(!display.name().isEmpty());
    const int noticesBefore = faultNotices().size();
    const QByteArray sessionDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", display.name().toUtf8());
    QuilloraAppProcess app;
    qputenv("DISPLAY", sessionDisplay);
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    display.key(QStringLiteral("super+shift+r"));
    QVERIFY2(app.waitForLine(QStringLiteral("✅ ") + label + QStringLiteral(" recording started successfully"), 30000),
             qPrintable(app.log()));
    app.pump(4000);
    if (terminatedFirst) {
      QVERIFY(::kill(pid_t(app.processId()), SIGTERM) == 0);
      QTest::qSleep(50);
    }
    display.end();
    QVERIFY2(app.waitForExit(15000), qPrintable(app.log()));
    QVERIFY2(app.contains(QStringLiteral("✅ Quit: recording finished, quitting")), qPrintable(app.log()));
    QVERIFY2(app.contains(QStringLiteral("🔓 Single instance lock released")), qPrintable(app.log()));

    const QStringList movies = faultMovies();
    QCOMPARE(movies.size(), 1);
    QVERIFY(!MediaTools::hasTopLevelBox(movies.first(), "moof"));
    const MediaTools::FrameCount count = MediaTools::countFrames(movies.first());
    QVERIFY2(count.ok && count.errors.isEmpty(), qPrintable(count.errors));
    const double seconds =
        MediaTools::ffprobe(movies.first()).value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    qInfo("%s: %.2f s kept", qPrintable(label), seconds);
    QVERIFY2(seconds > 3.5, qPrintable(QString::number(seconds)));
    QCOMPARE(faultHistoryCount(QFileInfo(movies.first()).fileName()), 1);
    const QStringList notices = faultNotices().mid(noticesBefore);
    QCOMPARE(notices.filter(QStringLiteral("Recording Saved\n")).size() + notices.filter(QStringLiteral("Recording Stopped\n")).size(), 1);
    QVERIFY2(notices.filter(QStringLiteral("Recording Failed")).isEmpty(), qPrintable(notices.join(QLatin1Char('\n'))));
    QVERIFY(QDir(faultVideos()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden).isEmpty());
  }

  // Started as `quillora 2>&1 | cat`, the closing terminal ends the reader and sends SIGHUP: the
  // log lines of the finishing then go into a pipe no one reads, which must not end the process
  // before the movie is finished.
  void aClosedOutputPipeDoesNotCutTheFinishing() {
    TestEnvironment::IsolatedHome home;
    faultSeed(QStringLiteral("sc"));
    const int noticesBefore = faultNotices().size();
    int output[2];
    QVERIFY(::pipe2(output, O_CLOEXEC) == 0);
    QProcess app;
    app.setProgram(testBuildPath(QUILLORA_EXECUTABLE));
    app.setChildProcessModifier([writer = output[1]] {
      ::dup2(writer, STDOUT_FILENO);
      ::dup2(writer, STDERR_FILENO);
    });
    app.start();
    ::close(output[1]);
    QByteArray log;
    const auto waitFor = [&](const QByteArray& fragment, int timeoutMs) {
      QElapsedTimer waiting;
      waiting.start();
      while (!log.contains(fragment) && waiting.elapsed() < timeoutMs) {
        pollfd reader{output[0], POLLIN, 0};
        if (::poll(&reader, 1, 100) <= 0) continue;
        char chunk[4096];
        const ssize_t n = ::read(output[0], chunk, sizeof chunk);
        if (n <= 0) break;
        log.append(chunk, n);
      }
      return log.contains(fragment);
    };
    QVERIFY2(waitFor("✅ Hotkey verification complete", 20000), log.constData());
    faultHotKey(QStringLiteral("super+shift+r"));
    QVERIFY2(waitFor("✅ MobilityCore recording started successfully", 30000), log.constData());
    QTest::qWait(4000);
    ::close(output[0]);
    QVERIFY(::kill(pid_t(app.processId()), SIGHUP) == 0);
    QVERIFY(app.waitForFinished(15000));
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);

    const QStringList movies = faultMovies();
    QCOMPARE(movies.size(), 1);
    QVERIFY(!MediaTools::hasTopLevelBox(movies.first(), "moof"));
    QCOMPARE(faultHistoryCount(QFileInfo(movies.first()).fileName()), 1);
    QCOMPARE(faultNotices().mid(noticesBefore).filter(QStringLiteral("Recording Saved\n")).size(), 1);
  }

  // The hot key 3.5 s into a recording stops it, and again 0.3 s (or less) later, while that
  // recording is still being saved, starts the next: the start waits for the save (and says so)
  // instead of taking the stop's answer for itself. Every movie is listed once with one
  // "Recording Saved", and nothing claims a file that is there was not saved, nor that the start
  // failed.
  void aStartDuringTheStopWaitsForIt_data() {
    QTest::addColumn<int>("gapMs");
    for (const int gap : {300, 100, 20}) QTest::addRow("+%d ms", gap) << gap;
  }
  void aStartDuringTheStopWaitsForIt() {
    QFETCH(int, gapMs);
    TestEnvironment::IsolatedHome home;
    faultSeed(QStringLiteral("sc"));
    const int noticesBefore = faultNotices().size();
    QuilloraAppProcess app;
    const QString started = QStringLiteral("✅ MobilityCore recording started successfully");
    QVERIFY2(faultStartRecording(app, QStringLiteral("MobilityCore")), qPrintable(app.log()));
    bool ok = false;
    const int cycles = qEnvironmentVariableIntValue("QUILLORA_START_DURING_STOP_CYCLES", &ok);
    const int runs = ok && cycles > 0 ? cycles : 4;
    for (int cycle = 1; cycle <= runs; ++cycle) {
      app.pump(3500);
      faultHotKey(QStringLiteral("super+shift+r"));
      QElapsedTimer sinceStop;
      sinceStop.start();
      while (sinceStop.elapsed() < gapMs) QThread::usleep(500);
      faultHotKey(QStringLiteral("super+shift+r"));
      QElapsedTimer waiting;
      waiting.start();
      while (app.count(started) < cycle + 1 && waiting.elapsed() < 30000 && app.processId() > 0) app.pump(100);
      QVERIFY2(app.count(started) == cycle + 1,
               qPrintable(faultNotices().mid(noticesBefore).join(QStringLiteral("\n--\n")) + QLatin1Char('\n') + app.log()));
    }
    app.pump(3500);
    faultHotKey(QStringLiteral("super+shift+r"));
    QTRY_COMPARE_WITH_TIMEOUT(faultNotices().mid(noticesBefore).filter(QStringLiteral("Recording Saved\n")).size(), runs + 1,
                              30000);
    app.pump(1000);
    const QStringList notices = faultNotices().mid(noticesBefore);
    qInfo("%lld of %d starts waited for the last save", qlonglong(notices.filter(QStringLiteral("Saving the last recording")).size()),
          runs);
    const QStringList movies = faultMovies();
    QVERIFY2(movies.size() == runs + 1, qPrintable(movies.join(QLatin1Char('\n'))));
    for (const QString& movie : movies) QVERIFY2(faultHistoryCount(QFileInfo(movie).fileName()) == 1, qPrintable(movie));
    QCOMPARE(notices.filter(QStringLiteral("Recording Saved\n")).size(), runs + 1);
    QVERIFY2(notices.filter(QStringLiteral("Recording Not Saved")).isEmpty(), qPrintable(notices.join(QStringLiteral("\n--\n"))));
    QVERIFY2(notices.filter(QStringLiteral("Recording Failed")).isEmpty(), qPrintable(notices.join(QStringLiteral("\n--\n"))));
    app.stop();
  }

};

QUILLORA_TEST_MAIN(RecordingEndingsSessionTest)
#include "test_recording_endings_session.moc"
