// Wayland recordings of the real application that end other than by the user's stop: the desktop
// stops sharing, the disk fills, the run is killed or terminated. As on X11, what was recorded is
// a playable movie in the history and the notice says why the recording ended. And a target the
// desktop was asked for once is recorded again without asking.
#include "platform/testing/test_registry.h"

#include "app/tests/wayland_recording_support.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/tmpfs_mount.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>
#include <csignal>

namespace {

using namespace WaylandRecordingSupport;

const QString kStarted = QStringLiteral("✅ MobilityCore recording started successfully");
const QColor kFaultClient(200, 60, 90);

// A native Wayland window on the first display, which only the desktop's own pictures show.
QRect showFaultClient(WaylandColourWindow& client) {
  const QRect where = client.waitUntilShown();
  if (where.isEmpty() || where.right() >= 1920) return {};
  return where;
}

// The movie's picture a second in (or halfway through a shorter one) shows the client where the
// desktop shows it.
bool faultMovieShowsClient(const QString& movie, const QRect& where) {
  const QImage frame = WaylandSession::movieFrame(movie, std::min(1.0, movieSeconds(movie) / 2));
  return !frame.isNull() && WaylandSession::isSolid(frame, where.adjusted(4, 4, -4, -4), kFaultClient, 16);
}

bool startRecording(QuilloraAppProcess& app, const QString& startedLine = kStarted) {
  const int started = app.count(startedLine);
  if (!callAppAction(QStringLiteral("ToggleRecording"))) return false;
  QElapsedTimer waiting;
  waiting.start();
  while (app.count(startedLine) == started && waiting.elapsed() < 60000) app.pump(100);
  return app.count(startedLine) > started;
}

// The one movie in the videos folder decodes cleanly with at least `seconds` of pictures.
QString expectOnePlayableMovie(double seconds) {
  const QStringList all = movies();
  if (all.size() != 1) {
    QTest::qFail(qPrintable(QStringLiteral("%1 movies: %2").arg(all.size()).arg(all.join(QLatin1Char(' ')))), __FILE__, __LINE__);
    return {};
  }
  const QString movie = all.first();
  const KeptMovieOnFailure kept(movie);
  const MediaTools::FrameCount count = MediaTools::countFrames(movie);
  if (!count.ok || !count.errors.isEmpty() || count.frames.value(0) <= 0) {
    QTest::qFail(qPrintable(movie + QLatin1Char('\n') + count.errors), __FILE__, __LINE__);
    return {};
  }
  const double length = movieSeconds(movie);
  qInfo("%s: %lld frames in %.2f s", qPrintable(QFileInfo(movie).fileName()), qint64(count.frames.value(0)), length);
  if (length < seconds) {
    QTest::qFail(qPrintable(QStringLiteral("%1 s of %2").arg(length).arg(movie)), __FILE__, __LINE__);
    return {};
  }
  return movie;
}

}  // namespace

class WaylandRecordingFaultsSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_WAYLAND_SESSION(); }

  void init() {
    QVERIFY(approveEveryShare());
    clearNotices();
  }

  // The desktop's "Stop sharing" ends the recording as the user's stop would: the movie is
  // finished and listed, and the notice says the desktop ended it. The next recording of the
  // display starts at once, on the choice the desktop kept.
  void theDesktopStoppingTheShareSavesTheRecordingAndTheNextStartsWithoutAsking() {
    TestEnvironment::IsolatedHome home;
    QVERIFY(seed(QStringLiteral("sc"), QStringLiteral("main")));
    QuilloraAppProcess app;
    const KeptLog kept(app, QStringLiteral("quillora-stop-sharing"));
    QVERIFY2(ready(app), qPrintable(app.log()));
    WaylandColourWindow client(kFaultClient, QSize(300, 200), QStringLiteral("client"));
    const QRect where = showFaultClient(client);
    QVERIFY(!where.isEmpty());
    QVERIFY2(startRecording(app), qPrintable(app.log().right(4000)));
    app.pump(3000);
    QVERIFY(TestPortalBackend::stopSharing());
    QVERIFY2(app.waitForLine(QStringLiteral("📢 Notification sent: Recording Stopped"), 30000), qPrintable(app.log().right(4000)));
    QVERIFY(!app.contains(QStringLiteral("Notification sent: Recording Saved")));
    const QString movie = expectOnePlayableMovie(2.5);
    QVERIFY(!movie.isEmpty());
    QVERIFY(!MediaTools::hasTopLevelBox(movie, "moof"));  // finished, not left as fragments
    QVERIFY2(faultMovieShowsClient(movie, where), "the movie does not show the desktop's own pictures");
    QTRY_COMPARE_WITH_TIMEOUT(historyCount(QFileInfo(movie).fileName()), 1, 5000);
    // The portal's Closed or the end of the PipeWire stream, whichever the application hears first,
    // says that the desktop ended it.
    const QStringList stopped = notices().filter(QStringLiteral("Recording Stopped\n"));
    QCOMPARE(stopped.size(), 1);
    QVERIFY2(stopped.first().contains(QStringLiteral("Recording stopped: the screen capture ended (the desktop ")) &&
                 stopped.first().contains(QStringLiteral("The recording was saved to Videos.")),
             qPrintable(stopped.first()));

    QVERIFY2(startRecording(app), qPrintable(app.log().right(4000)));
    app.pump(1000);
    QVERIFY(callAppAction(QStringLiteral("ToggleRecording")));
    QVERIFY2(app.waitForLine(QStringLiteral("📢 Notification sent: Recording Saved"), 30000), qPrintable(app.log().right(4000)));
    QCOMPARE(screenCastConsents(), (QStringList{QStringLiteral("asked"), QStringLiteral("restored")}));
    app.stop();
  }

  // The disk under the videos folder fills a moment into the recording: it ends at once with the
  // reason, and what was kept decodes and is listed as incomplete.
  void aFullDiskEndsTheRecordingAndSaysSo() {
    TestEnvironment::IsolatedHome home;
    TmpfsMount disk(videos(), 640LL * 1024 * 1024);  // just above the start's space check
    if (!disk.isMounted()) QSKIP(qPrintable(disk.error()));
    QVERIFY(seed(QStringLiteral("sc"), QStringLiteral("main")));
    QuilloraAppProcess app;
    const KeptLog kept(app, QStringLiteral("quillora-full-disk"));
    QVERIFY2(ready(app), qPrintable(app.log()));
    WaylandColourWindow client(kFaultClient, QSize(300, 200), QStringLiteral("client"));
    const QRect where = showFaultClient(client);
    QVERIFY(!where.isEmpty());
    QVERIFY2(startRecording(app), qPrintable(app.log().right(4000)));
    app.pump(1500);
    QVERIFY(disk.fill());
    QElapsedTimer sinceFull;
    sinceFull.start();
    QVERIFY2(app.waitForLine(QStringLiteral("📢 Notification sent: Recording Failed"), 30000), qPrintable(app.log().right(4000)));
    // How fast is the bench's business; here: the failure ends it, not a stop much later.
    qInfo("the recording ended %lld ms after the disk filled", sinceFull.elapsed());
    QVERIFY2(sinceFull.elapsed() < 10000, qPrintable(QString::number(sinceFull.elapsed())));
    QVERIFY(app.contains(QStringLiteral("❌ MovieWriter: writing failed: No space left on device")));
    const QStringList failed = notices().filter(QStringLiteral("Recording Failed\n"));
    QCOMPARE(failed.size(), 1);
    QVERIFY2(failed.first().contains(QStringLiteral("Recording stopped: the disk is full.")), qPrintable(failed.first()));
    QVERIFY(!app.contains(QStringLiteral("Notification sent: Recording Saved")));
    for (const QString& movie : movies()) {
      const MediaTools::FrameCount count = MediaTools::countFrames(movie);
      QVERIFY2(count.ok && count.errors.isEmpty(), qPrintable(count.errors));
      QVERIFY2(faultMovieShowsClient(movie, where), "the movie does not show the desktop's own pictures");
      QTRY_COMPARE_WITH_TIMEOUT(historyCount(QFileInfo(movie).fileName()), 1, 5000);
    }
    app.stop();
  }

  // Killed five seconds in: the fragments on disk are a movie that the next start makes whole and
  // lists, once.
  void aKilledRecordingPlaysAndIsListedOnceAtTheNextStart() {
    TestEnvironment::IsolatedHome home;
    QVERIFY(seed(QStringLiteral("sc"), QStringLiteral("main")));
    WaylandColourWindow client(kFaultClient, QSize(300, 200), QStringLiteral("client"));
    QRect where;
    {
      QuilloraAppProcess app;
      const KeptLog kept(app, QStringLiteral("quillora-killed"));
      QVERIFY2(ready(app), qPrintable(app.log()));
      where = showFaultClient(client);
      QVERIFY(!where.isEmpty());
      QVERIFY2(startRecording(app), qPrintable(app.log().right(4000)));
      app.pump(5000);
      // Once fragments are on disk (a loaded machine encodes its first ones late).
      QElapsedTimer waiting;
      waiting.start();
      while (waiting.elapsed() < 30000 && (movies().size() != 1 || !MediaTools::hasTopLevelBox(movies().first(), "moof")))
        app.pump(200);
      QVERIFY(::kill(pid_t(app.processId()), SIGKILL) == 0);
      QVERIFY(app.waitForExit(5000));
    }
    QCOMPARE(movies().size(), 1);
    const QString movie = movies().first();
    const QString name = QFileInfo(movie).fileName();
    QCOMPARE(historyCount(name), 0);
    for (int launch = 1; launch <= 2; ++launch) {
      QuilloraAppProcess app;
      QVERIFY2(ready(app), qPrintable(app.log()));
      if (launch == 1)
        QVERIFY2(app.waitForLine(QStringLiteral("🗂️ Listed a recording a run that ended early left behind: ") + name),
                 qPrintable(app.log()));
      else
        app.pump(2000);
      QTRY_COMPARE_WITH_TIMEOUT(historyCount(name), 1, 5000);
      app.stop();
    }
    QVERIFY(!expectOnePlayableMovie(3.0).isEmpty());
    QVERIFY(!MediaTools::hasTopLevelBox(movie, "moof"));
    QVERIFY2(faultMovieShowsClient(movie, where), "the movie does not show the desktop's own pictures");
  }

  // The user stops while the desktop's chooser is still open: the desktop's request and session
  // are closed at once (its chooser goes), nothing is said and nothing is saved; the next
  // recording starts as ever. By either engine: an AppCore start is not counted as recording
  // until the chooser is answered.
  void aStopWhileTheChooserIsOpenClosesItAndSaysNothing_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("started");
    QTest::newRow("screen engine") << QStringLiteral("sc") << kStarted;
    QTest::newRow("AppCore") << QStringLiteral("appcore") << QStringLiteral("✅ AppCore recording started successfully");
  }
  void aStopWhileTheChooserIsOpenClosesItAndSaysNothing() {
    QFETCH(QString, engine);
    QFETCH(QString, started);
    TestEnvironment::IsolatedHome home;
    QVERIFY(seed(engine, QStringLiteral("main")));
    QuilloraAppProcess app;
    const KeptLog kept(app, QStringLiteral("quillora-stop-in-chooser"));
    QVERIFY2(ready(app), qPrintable(app.log()));
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("screencast"), QStringLiteral("hold")));
    const auto called = [](const QString& method) {
      int n = 0;
      for (const QJsonValue& call : TestPortalBackend::calls())
        n += call.toObject().value(QStringLiteral("portal")).toString() == QLatin1String("screencast") &&
             call.toObject().value(QStringLiteral("method")).toString() == method;
      return n;
    };
    QVERIFY(callAppAction(QStringLiteral("ToggleRecording")));
    QTRY_COMPARE_WITH_TIMEOUT(called(QStringLiteral("Start")), 1, 30000);
    app.pump(500);
    QElapsedTimer sinceStop;
    sinceStop.start();
    QVERIFY(callAppAction(QStringLiteral("ToggleRecording")));
    // At once, not at the end of the wait for the desktop's answer.
    QTRY_VERIFY_WITH_TIMEOUT(called(QStringLiteral("Request.Close")) == 1 && called(QStringLiteral("Session.Close")) == 1,
                             5000);
    qInfo("the desktop's chooser was closed %lld ms after the stop", qint64(sinceStop.elapsed()));
    app.pump(3000);
    QVERIFY2(noticesButTheStartOne().isEmpty(), qPrintable(notices().join(QLatin1Char('\n'))));
    QVERIFY(movies().isEmpty());

    QVERIFY(!app.contains(QStringLiteral("Already recording")));
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("screencast"), QStringLiteral("approve")));
    QVERIFY2(startRecording(app, started), qPrintable(app.log().right(4000)));
    app.pump(1000);
    QVERIFY(callAppAction(QStringLiteral("ToggleRecording")));
    QVERIFY2(app.waitForLine(QStringLiteral("📢 Notification sent: Recording Saved"), 30000), qPrintable(app.log().right(4000)));
    app.stop();
  }

  // The desktop's refusal is a failure the notice explains; the user's own Cancel in its chooser
  // is no failure and says nothing. Either way nothing is saved.
  void aRefusedOrCancelledShareSaysOnlyWhatFailed_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("notice");  // empty: none
    QTest::newRow("refused") << QStringLiteral("sc") << QStringLiteral("refuse")
                             << QStringLiteral("the desktop did not allow the screen recording");
    QTest::newRow("cancelled") << QStringLiteral("sc") << QStringLiteral("cancel") << QString();
    QTest::newRow("AppCore cancelled") << QStringLiteral("appcore") << QStringLiteral("cancel") << QString();
  }

  void aRefusedOrCancelledShareSaysOnlyWhatFailed() {
    QFETCH(QString, engine);
    QFETCH(QString, answer);
    QFETCH(QString, notice);
    TestEnvironment::IsolatedHome home;
    QVERIFY(seed(engine, QStringLiteral("main")));
    QuilloraAppProcess app;
    const KeptLog kept(app, QStringLiteral("quillora-share-") + answer);
    QVERIFY2(ready(app), qPrintable(app.log()));
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("screencast"), answer));
    const auto restore = qScopeGuard([] { TestPortalBackend::setAnswer(QStringLiteral("screencast"), QStringLiteral("approve")); });
    clearNotices();
    QVERIFY(callAppAction(QStringLiteral("ToggleRecording")));
    QElapsedTimer waiting;
    waiting.start();
    const auto answered = [&app] {
      return app.contains(QStringLiteral("recording failed to start")) ||
             app.contains(QStringLiteral("recording cancelled in the desktop's chooser"));
    };
    while (!answered() && waiting.elapsed() < 30000) app.pump(100);
    QVERIFY2(answered(), qPrintable(app.log().right(4000)));
    app.pump(2000);
    const QStringList said = noticesButTheStartOne();
    if (notice.isEmpty()) {
      QVERIFY2(said.isEmpty(), qPrintable(said.join(QLatin1Char('\n'))));
    } else {
      QCOMPARE(said.size(), 1);
      QVERIFY2(said.first().contains(notice), qPrintable(said.first()));
    }
    QVERIFY(movies().isEmpty());
    app.stop();
  }

  // Where closing the desktop's chooser would crash its portal (GNOME's backend), a stop or a quit
  // while it is open closes neither the request nor the session: the chooser stays, and once the
  // user answered it the session is closed at once, with nothing recorded, said or saved.
  void aStopOrQuitLeavesAFragileDesktopsChooserOpenUntilAnswered_data() {
    QTest::addColumn<bool>("quit");
    QTest::addColumn<QString>("answer");
    QTest::newRow("stop, then shared") << false << QStringLiteral("approve");
    QTest::newRow("stop, then cancelled") << false << QStringLiteral("cancel");
    QTest::newRow("quit, then shared") << true << QStringLiteral("approve");
    // Nobody answers: a quit is still a quit, after a bounded wait for the answer.
    QTest::newRow("quit, never answered") << true << QString();
  }

  void aStopOrQuitLeavesAFragileDesktopsChooserOpenUntilAnswered() {
    QFETCH(bool, quit);
    QFETCH(QString, answer);
    TestEnvironment::IsolatedHome home;
    QVERIFY(seed(QStringLiteral("sc"), QStringLiteral("main")));
    QVERIFY(TestPortalBackend::actAsGnome(true));
    const auto restore = qScopeGuard([] {
      TestPortalBackend::actAsGnome(false);
      TestPortalBackend::answerHeld(QStringLiteral("cancel"));
      TestPortalBackend::setAnswer(QStringLiteral("screencast"), QStringLiteral("approve"));
    });
    QuilloraAppProcess app;
    const KeptLog kept(app, QStringLiteral("quillora-stop-in-fragile-chooser"));
    QVERIFY2(ready(app), qPrintable(app.log()));
    QVERIFY(TestPortalBackend::clearCalls());
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("screencast"), QStringLiteral("hold")));
    const auto called = [](const QString& method) {
      int n = 0;
      for (const QJsonValue& call : TestPortalBackend::calls())
        n += call.toObject().value(QStringLiteral("portal")).toString() == QLatin1String("screencast") &&
             call.toObject().value(QStringLiteral("method")).toString() == method;
      return n;
    };
    QVERIFY(callAppAction(QStringLiteral("ToggleRecording")));
    QTRY_COMPARE_WITH_TIMEOUT(called(QStringLiteral("Start")), 1, 30000);
    app.pump(500);
    if (quit)
      QVERIFY(::kill(pid_t(app.processId()), SIGTERM) == 0);
    else
      QVERIFY(callAppAction(QStringLiteral("ToggleRecording")));
    app.pump(3000);
    QCOMPARE(called(QStringLiteral("Request.Close")), 0);
    QCOMPARE(called(QStringLiteral("Session.Close")), 0);
    if (answer.isEmpty()) {
      QVERIFY2(app.waitForExit(60000), qPrintable(app.log().right(4000)));
      QVERIFY2(app.log().contains(QStringLiteral("the desktop's dialog is still unanswered; leaving anyway")),
               qPrintable(app.log().right(4000)));
      QVERIFY(movies().isEmpty());
      return;
    }
    QVERIFY(TestPortalBackend::answerHeld(answer));
    QTRY_COMPARE_WITH_TIMEOUT(called(QStringLiteral("Session.Close")), 1, 5000);
    QCOMPARE(called(QStringLiteral("Request.Close")), 0);
    app.pump(2000);
    const QStringList said = noticesButTheStartOne();
    QVERIFY2(said.isEmpty(), qPrintable(said.join(QLatin1Char('\n'))));
    QVERIFY(movies().isEmpty());
    if (quit) {
      QVERIFY2(app.waitForExit(10000), qPrintable(app.log().right(4000)));
      return;
    }
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("screencast"), QStringLiteral("approve")));
    QVERIFY2(startRecording(app), qPrintable(app.log().right(4000)));
    app.pump(1000);
    QVERIFY(callAppAction(QStringLiteral("ToggleRecording")));
    QVERIFY2(app.waitForLine(QStringLiteral("📢 Notification sent: Recording Saved"), 30000), qPrintable(app.log().right(4000)));
    app.stop();
  }

  // A start while the chooser a stop left up on that desktop is still open opens no second one over
  // it, and says why nothing was recorded; once that chooser is answered, the next start asks again.
  void aStartWhileAStoppedRecordingsChooserIsUpOpensNoSecond() {
    TestEnvironment::IsolatedHome home;
    QVERIFY(seed(QStringLiteral("sc"), QStringLiteral("main")));
    QVERIFY(TestPortalBackend::actAsGnome(true));
    const auto restore = qScopeGuard([] {
      TestPortalBackend::actAsGnome(false);
      TestPortalBackend::answerHeld(QStringLiteral("cancel"));
      TestPortalBackend::setAnswer(QStringLiteral("screencast"), QStringLiteral("approve"));
    });
    QuilloraAppProcess app;
    const KeptLog kept(app, QStringLiteral("quillora-start-over-left-chooser"));
    QVERIFY2(ready(app), qPrintable(app.log()));
    QVERIFY(TestPortalBackend::clearCalls());
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("screencast"), QStringLiteral("hold")));
    const auto starts = [] {
      int n = 0;
      for (const QJsonValue& call : TestPortalBackend::calls())
        n += call.toObject().value(QStringLiteral("portal")).toString() == QLatin1String("screencast") &&
             call.toObject().value(QStringLiteral("method")).toString() == QLatin1String("Start");
      return n;
    };
    QVERIFY(callAppAction(QStringLiteral("ToggleRecording")));
    QTRY_COMPARE_WITH_TIMEOUT(starts(), 1, 30000);
    app.pump(500);
    QVERIFY(callAppAction(QStringLiteral("ToggleRecording")));  // the stop, the chooser left up
    app.pump(2000);
    clearNotices();
    QVERIFY(callAppAction(QStringLiteral("ToggleRecording")));
    QVERIFY2(app.waitForLine(QStringLiteral("📢 Notification sent: Recording Failed"), 30000), qPrintable(app.log().right(4000)));
    const QStringList failed = notices().filter(QStringLiteral("Recording Failed\n"));
    QCOMPARE(failed.size(), 1);
    QVERIFY2(failed[0].contains(QStringLiteral("dialog from before is still open")), qPrintable(failed[0]));
    QCOMPARE(starts(), 1);
    QVERIFY(movies().isEmpty());

    QVERIFY(TestPortalBackend::answerHeld(QStringLiteral("cancel")));
    app.pump(2000);
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("screencast"), QStringLiteral("approve")));
    const int answered = starts();
    QVERIFY2(startRecording(app), qPrintable(app.log().right(4000)));
    QCOMPARE(starts(), answered + 1);
    app.pump(1000);
    QVERIFY(callAppAction(QStringLiteral("ToggleRecording")));
    QVERIFY2(app.waitForLine(QStringLiteral("📢 Notification sent: Recording Saved"), 30000), qPrintable(app.log().right(4000)));
    app.stop();
  }

  // No sound server at all (no PulseAudio, no PipeWire's): a recording that asks for the
  // microphone records the screen without sound, and a notice says the microphone was not found.
  void withoutASoundServerTheRecordingHasNoSoundAndSaysWhy_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("microphone");  // the engine's own setting for it
    QTest::addColumn<QString>("started");
    QTest::newRow("screen engine") << QStringLiteral("sc") << QStringLiteral("RecordMicrophone") << kStarted;
    QTest::newRow("AppCore") << QStringLiteral("appcore") << QStringLiteral("AppCoreMicrophoneEnabled")
                             << QStringLiteral("✅ AppCore recording started successfully");
  }

  void withoutASoundServerTheRecordingHasNoSoundAndSaysWhy() {
    QFETCH(QString, engine);
    QFETCH(QString, microphone);
    QFETCH(QString, started);
    TestEnvironment::IsolatedHome home;
    QVERIFY(seed(engine, QStringLiteral("main"), {{microphone, true}}));
    const QByteArray server = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(home.filePath(QStringLiteral("no-sound-server"))));
    QuilloraAppProcess app;
    qputenv("PULSE_SERVER", server);
    const KeptLog kept(app, QStringLiteral("quillora-no-sound-server"));
    QVERIFY2(ready(app), qPrintable(app.log()));
    WaylandColourWindow client(kFaultClient, QSize(300, 200), QStringLiteral("client"));
    QVERIFY(!showFaultClient(client).isEmpty());
    QVERIFY2(startRecording(app, started), qPrintable(app.log().right(4000)));
    app.pump(2500);
    QVERIFY(callAppAction(QStringLiteral("ToggleRecording")));
    QVERIFY2(app.waitForLine(QStringLiteral("📢 Notification sent: Recording Saved"), 30000), qPrintable(app.log().right(4000)));
    const QStringList without = notices().filter(QStringLiteral("microphone was not found"));
    QVERIFY2(without.size() == 1, qPrintable(notices().join(QLatin1Char('\n'))));
    QVERIFY(notices().filter(QStringLiteral("Recording Failed")).isEmpty());
    const QString movie = expectOnePlayableMovie(1.5);
    QVERIFY(!movie.isEmpty());
    for (const QJsonValue& stream : MediaTools::ffprobe(movie).value(QStringLiteral("streams")).toArray())
      QVERIFY(stream.toObject().value(QStringLiteral("codec_type")).toString() != QLatin1String("audio"));
    app.stop();
  }

  // Asked for the main display, the user picks the other one in the desktop's chooser: that
  // display is recorded, and the notice says which. The choice is kept for that display: the next
  // recording of the main display asks again and records the main display.
  void anotherDisplayPickedInTheDesktopsChooserIsRecorded_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("started");
    QTest::newRow("screen engine") << QStringLiteral("sc") << kStarted;
    QTest::newRow("AppCore") << QStringLiteral("appcore") << QStringLiteral("✅ AppCore recording started successfully");
  }

  void anotherDisplayPickedInTheDesktopsChooserIsRecorded() {
    QFETCH(QString, engine);
    QFETCH(QString, started);
    TestEnvironment::IsolatedHome home;
    QVERIFY(seed(engine, QStringLiteral("main")));
    struct PickedMonitor {
      PickedMonitor() { ok = TestPortalBackend::setMonitor(QStringLiteral("Meta-1")); }
      ~PickedMonitor() { TestPortalBackend::setMonitor({}); }
      bool ok = false;
    } picked;
    QVERIFY(picked.ok);
    QuilloraAppProcess app;
    const KeptLog kept(app, QStringLiteral("quillora-another-display"));
    QVERIFY2(ready(app), qPrintable(app.log()));
    WaylandColourWindow client(kFaultClient, QSize(300, 200), QStringLiteral("client"));
    const QRect where = showFaultClient(client);
    QVERIFY(!where.isEmpty());
    QVERIFY(TestPortalBackend::clearCalls());
    clearNotices();
    QVERIFY2(startRecording(app, started), qPrintable(app.log().right(4000)));
    app.pump(2500);
    QVERIFY(callAppAction(QStringLiteral("ToggleRecording")));
    QVERIFY2(app.waitForLine(QStringLiteral("📢 Notification sent: Recording Saved"), 30000), qPrintable(app.log().right(4000)));
    const QStringList another = notices().filter(QStringLiteral("Recording Another Display"));
    // Named as the desktop names it (its display configuration's name for the session's monitors),
    // told apart from the main display of the same name: the one on the right.
    QVERIFY2(another.size() == 1 && another.first().contains(QStringLiteral("shared display MetaVendor (2),")),
             qPrintable(notices().join(QLatin1Char('\n'))));
    const QString movie = expectOnePlayableMovie(1.5);
    QVERIFY(!movie.isEmpty());
    // The first display's client is not in it: the second display is.
    QVERIFY(!faultMovieShowsClient(movie, where));
    QFile::remove(movie);

    // The main display again, the user's pick the main display this time.
    QVERIFY(TestPortalBackend::setMonitor({}));
    clearNotices();
    QVERIFY2(startRecording(app, started), qPrintable(app.log().right(4000)));
    app.pump(2500);
    QVERIFY(callAppAction(QStringLiteral("ToggleRecording")));
    QElapsedTimer saving;
    saving.start();
    while (app.count(QStringLiteral("📢 Notification sent: Recording Saved")) < 2 && saving.elapsed() < 30000) app.pump(100);
    QVERIFY2(app.count(QStringLiteral("📢 Notification sent: Recording Saved")) == 2, qPrintable(app.log().right(4000)));
    QCOMPARE(screenCastConsents(), (QStringList{QStringLiteral("asked"), QStringLiteral("asked")}));
    QVERIFY2(notices().filter(QStringLiteral("Recording Another Display")).isEmpty(), qPrintable(notices().join(QLatin1Char('\n'))));
    const QString again = expectOnePlayableMovie(1.5);
    QVERIFY(!again.isEmpty());
    QVERIFY2(faultMovieShowsClient(again, where), "the main display was not recorded");
    app.stop();
  }

  // Logout terminates the application mid-recording: it finishes the movie before it leaves.
  void terminationFinishesTheRecording() {
    TestEnvironment::IsolatedHome home;
    QVERIFY(seed(QStringLiteral("sc"), QStringLiteral("main")));
    QuilloraAppProcess app;
    const KeptLog kept(app, QStringLiteral("quillora-terminated"));
    QVERIFY2(ready(app), qPrintable(app.log()));
    WaylandColourWindow client(kFaultClient, QSize(300, 200), QStringLiteral("client"));
    const QRect where = showFaultClient(client);
    QVERIFY(!where.isEmpty());
    QVERIFY2(startRecording(app), qPrintable(app.log().right(4000)));
    app.pump(4000);
    QVERIFY(::kill(pid_t(app.processId()), SIGTERM) == 0);
    QVERIFY2(app.waitForExit(15000), qPrintable(app.log().right(4000)));
    QVERIFY2(app.contains(QStringLiteral("✅ Quit: recording finished, quitting")), qPrintable(app.log().right(4000)));
    const QString movie = expectOnePlayableMovie(3.0);
    QVERIFY(!movie.isEmpty());
    QVERIFY(!MediaTools::hasTopLevelBox(movie, "moof"));
    QVERIFY2(faultMovieShowsClient(movie, where), "the movie does not show the desktop's own pictures");
    QCOMPARE(historyCount(QFileInfo(movie).fileName()), 1);
  }
};

QUILLORA_TEST_MAIN(WaylandRecordingFaultsSessionTest)
#include "test_wayland_recording_faults_wayland_session.moc"
