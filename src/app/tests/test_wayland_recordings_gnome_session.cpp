// Recordings of the real application on GNOME's own desktop: gnome-shell headless with GNOME's
// portal, whose screen-share chooser the test answers through the compositor's remote-desktop
// input. A native Wayland client paints a frame counter; the movie must hold every one GNOME sent.
#include "platform/testing/test_registry.h"

#include "app/tests/wayland_recording_support.h"
#include "platform/testing/test_environment.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>
#include <csignal>
#include <optional>

namespace {

using namespace WaylandRecordingSupport;

const QColor kGnomeClient(40, 110, 200);
constexpr int kGnomeCounterFps = 10;
constexpr int kGnomeSeconds = 20;

}  // namespace

class WaylandRecordingsGnomeSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_GNOME_SESSION(); }

  // The main display, picked in GNOME's chooser, for twenty seconds: every counter GNOME sent
  // meanwhile is in the movie, in order.
  void aDisplayRecordingHoldsEveryCounterGnomeSent() {
    TestEnvironment::IsolatedHome home;
    QVERIFY(seed(QStringLiteral("sc"), QStringLiteral("main")));
    SentCounters sent;
    QuilloraAppProcess app;
    const KeptLog kept(app, QStringLiteral("quillora-gnome-recording"));
    QVERIFY2(ready(app), qPrintable(app.log()));
    WaylandColourWindow client(kGnomeClient, QSize(400, 300), QStringLiteral("counter"), kGnomeCounterFps);
    const QRect where = client.waitUntilShown();
    QVERIFY2(!where.isEmpty() && where.right() < 1920, "the client is not on the first display");

    const QString started = QStringLiteral("✅ MobilityCore recording started successfully");
    const QString saved = QStringLiteral("📢 Notification sent: Recording Saved");
    QVERIFY(sent.watch(where.topLeft()));
    QVERIFY(callAppAction(QStringLiteral("ToggleRecording")));
    QVERIFY2(GnomeDesktop::shareInChooser(0), "GNOME's chooser never showed");
    QVERIFY2(app.waitForLine(started, 60000), qPrintable(app.log().right(4000)));
    app.pump(kGnomeSeconds * 1000);
    QVERIFY(callAppAction(QStringLiteral("ToggleRecording")));
    QVERIFY2(app.waitForLine(saved, 60000), qPrintable(app.log().right(4000)));
    QCOMPARE(movies().size(), 1);
    const QString movie = movies().constFirst();
    const KeptMovieOnFailure keptMovie(movie);

    const WaylandSession::MovieCounters read = WaylandSession::movieCounters(movie, where.topLeft());
    QVERIFY2(read.decoded, qPrintable(read.errors));
    QVERIFY2(read.unreadable == 0, qPrintable(QStringLiteral("%1 of %2 frames show no counter").arg(read.unreadable).arg(read.frames)));
    // A counter GNOME sent may be missing only where the movie skips ticks, and it skips only
    // those the engine said it skipped (a loaded machine).
    const MovieSkips skips = movieSkips(movie, read.counters, 30);
    QVERIFY2(skips.read, qPrintable(skips.error));
    const qint64 saidSkipped = ticksTheEngineSkipped(app.log());
    QVERIFY2(skips.ticks <= saidSkipped,
             qPrintable(QStringLiteral("the movie skips %1 ticks, the engine said it skipped %2").arg(skips.ticks).arg(saidSkipped)));
    const QString faults = counterFaults(QStringLiteral("display"), read.counters, sent.counters(), skips.inGaps);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
    QVERIFY2(read.counters.last() - read.counters.first() + 1 >= quint32(kGnomeSeconds * kGnomeCounterFps * 8 / 10),
             qPrintable(QString::number(read.counters.last() - read.counters.first() + 1)));
    app.stop();
  }

  // A stop, a quit or a cancel of the window still while GNOME's chooser is up must not close it:
  // GNOME's portal crashes in a Close then, ending every other application's screen share. The
  // chooser stays until answered; the share it gives is ended at once, with nothing said or saved,
  // the portal lives on, and the next recording starts as ever.
  void aStopDuringTheChooserLeavesGnomesPortalRunning_data() {
    QTest::addColumn<QString>("door");
    QTest::newRow("recording stopped") << QStringLiteral("stop");
    QTest::newRow("window still cancelled") << QStringLiteral("cancel-selection");
    QTest::newRow("quit") << QStringLiteral("quit");
  }

  void aStopDuringTheChooserLeavesGnomesPortalRunning() {
    QFETCH(QString, door);
    TestEnvironment::IsolatedHome home;
    QVERIFY(seed(QStringLiteral("sc"), QStringLiteral("main")));
    QuilloraAppProcess app;
    const KeptLog kept(app, QStringLiteral("quillora-gnome-stop-in-chooser"));
    QVERIFY2(ready(app), qPrintable(app.log()));
    WaylandColourWindow client(kGnomeClient, QSize(400, 300), QStringLiteral("held"));
    QVERIFY(!client.waitUntilShown().isEmpty());
    // GNOME's own daemon takes the notices here, which keeps no record: they are read off the bus.
    NotificationWatch watch;
    if (door == QLatin1String("cancel-selection"))
      QVERIFY(callAppAction(QStringLiteral("TakeScreenshot"), {QStringLiteral("window")}));
    else
      QVERIFY(callAppAction(QStringLiteral("ToggleRecording")));
    QElapsedTimer waiting;
    waiting.start();
    while (!GnomeDesktop::chooserIsShown() && waiting.elapsed() < 30000) app.pump(100);
    QVERIFY2(GnomeDesktop::chooserIsShown(), "GNOME's chooser never showed");
    const qint64 portal = GnomeDesktop::portalBackendPid();
    QVERIFY(portal > 0);

    if (door == QLatin1String("stop")) {
      QVERIFY(callAppAction(QStringLiteral("ToggleRecording")));
    } else if (door == QLatin1String("quit")) {
      QVERIFY(::kill(pid_t(app.processId()), SIGTERM) == 0);
    } else {
      QProcess launcher;
      launcher.start(testBuildPath(QUILLORA_EXECUTABLE), {QStringLiteral("--action"), door});
      QVERIFY(launcher.waitForFinished(30000) && launcher.exitCode() == 0);
    }
    app.pump(3000);
    QCOMPARE(GnomeDesktop::portalBackendPid(), portal);
    QVERIFY2(GnomeDesktop::chooserIsShown(), "the chooser was taken down, which crashes GNOME 43's portal");
    QVERIFY2(GnomeDesktop::shareInChooser(0), "the chooser could not be answered");
    app.pump(3000);
    QCOMPARE(GnomeDesktop::portalBackendPid(), portal);
    QStringList said = watch.notices();
    said.removeIf([](const QString& notice) {
      return notice.startsWith(QLatin1String("Quillora Is Running")) || notice.contains(QLatin1String("was cancelled"));
    });
    QVERIFY2(said.isEmpty(), qPrintable(said.join(QLatin1Char('\n'))));
    QVERIFY(movies().isEmpty());
    QVERIFY2(!app.log().contains(QLatin1String("recording started successfully")), qPrintable(app.log().right(4000)));

    std::optional<QuilloraAppProcess> again;
    if (door == QLatin1String("quit")) {
      QVERIFY2(app.waitForExit(15000), qPrintable(app.log().right(4000)));
      QVERIFY2(ready(again.emplace()), qPrintable(again->log()));
    }
    QuilloraAppProcess& next = again ? *again : app;
    // The portal that lived on shares again at once.
    const QString started = QStringLiteral("✅ MobilityCore recording started successfully");
    QVERIFY(callAppAction(QStringLiteral("ToggleRecording")));
    QVERIFY2(GnomeDesktop::shareInChooser(0), "GNOME's chooser never showed for the next recording");
    QVERIFY2(next.waitForLine(started, 60000), qPrintable(next.log().right(4000)));
    next.pump(2000);
    QVERIFY(callAppAction(QStringLiteral("ToggleRecording")));
    QVERIFY2(next.waitForLine(QStringLiteral("📢 Notification sent: Recording Saved"), 60000),
             qPrintable(next.log().right(4000)));
    QCOMPARE(GnomeDesktop::portalBackendPid(), portal);
    next.stop();
  }

  // A quit waits for GNOME's chooser to be answered (closing it would crash GNOME's portal); a copy
  // started meanwhile must be the one the actions reach, then and after the first one has gone.
  void aCopyStartedWhileTheLastOneWaitsOnTheChooserTakesTheActions() {
    TestEnvironment::IsolatedHome home;
    QVERIFY(seed(QStringLiteral("sc"), QStringLiteral("main")));
    QuilloraAppProcess leaving;
    const KeptLog keptLeaving(leaving, QStringLiteral("quillora-gnome-leaving-copy"));
    QVERIFY2(ready(leaving), qPrintable(leaving.log()));
    QVERIFY(callAppAction(QStringLiteral("ToggleRecording")));
    QElapsedTimer waiting;
    waiting.start();
    while (!GnomeDesktop::chooserIsShown() && waiting.elapsed() < 30000) leaving.pump(100);
    QVERIFY2(GnomeDesktop::chooserIsShown(), "GNOME's chooser never showed");
    QVERIFY(::kill(pid_t(leaving.processId()), SIGTERM) == 0);
    QVERIFY2(leaving.waitForLine(QStringLiteral("leaving once the desktop's open dialog is answered"), 15000),
             qPrintable(leaving.log().right(4000)));

    QuilloraAppProcess next;
    const KeptLog keptNext(next, QStringLiteral("quillora-gnome-next-copy"));
    QVERIFY2(ready(next), qPrintable(next.log()));
    next.pump(500);
    // The bus names pids of its own namespace, not the test's: the copy that answers is told by
    // what it logs of a refused value.
    const QString refused = QStringLiteral("Unknown recording engine “no-such-engine”");
    QVERIFY(!callAppAction(QStringLiteral("SetRecordingEngine"), {QStringLiteral("no-such-engine")}));
    QVERIFY2(next.waitForLine(refused, 5000), qPrintable(next.log().right(4000)));

    // Answered: the first copy goes, and the name stays with the one that runs.
    QVERIFY2(GnomeDesktop::shareInChooser(0), "the chooser could not be answered");
    QVERIFY2(leaving.waitForExit(15000), qPrintable(leaving.log().right(4000)));
    QVERIFY2(!leaving.contains(refused), qPrintable(leaving.log().right(4000)));
    next.pump(500);
    // The launcher's door finds the running copy rather than starting one that only hands over.
    QProcess launcher;
    launcher.setProcessChannelMode(QProcess::MergedChannels);
    launcher.start(testBuildPath(QUILLORA_EXECUTABLE), {QStringLiteral("--action"), QStringLiteral("open-archive")});
    QVERIFY(launcher.waitForFinished(30000));
    const QString said = QString::fromUtf8(launcher.readAll());
    QVERIFY2(launcher.exitCode() == 0 && !said.contains(QLatin1String("Second instance detected")), qPrintable(said.right(2000)));
    next.stop();
  }
};

QUILLORA_TEST_MAIN(WaylandRecordingsGnomeSessionTest)
#include "test_wayland_recordings_gnome_session.moc"
