// Recordings of the real application on GNOME's own desktop: gnome-shell headless with GNOME's
// portal, whose screen-share chooser the test answers through the compositor's remote-desktop
// input. A native Wayland client paints a frame counter; the movie must hold every one.
#include "platform/testing/test_registry.h"

#include "app/tests/wayland_recording_support.h"
#include "platform/testing/frame_counter_band.h"
#include "platform/testing/test_environment.h"

#include <QElapsedTimer>
#include <QSet>
#include <QtTest>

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

  void init() { clearNotices(); }

  // The main display, picked in GNOME's chooser, for twenty seconds: every counter the client
  // painted meanwhile is in the movie, in order.
  void aDisplayRecordingHoldsEveryCounterTheClientPainted() {
    TestEnvironment::IsolatedHome home;
    QVERIFY(seed(QStringLiteral("sc"), QStringLiteral("main")));
    QuilloraAppProcess app;
    const KeptLog kept(app, QStringLiteral("quillora-gnome-recording"));
    QVERIFY2(ready(app), qPrintable(app.log()));
    WaylandColourWindow client(kGnomeClient, QSize(400, 300), QStringLiteral("counter"), kGnomeCounterFps);
    const QRect where = client.waitUntilShown();
    QVERIFY2(!where.isEmpty() && where.right() < 1920, "the client is not on the first display");

    const QString started = QStringLiteral("✅ MobilityCore recording started successfully");
    const QString saved = QStringLiteral("📢 Notification sent: Recording Saved");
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
    QVERIFY(!read.counters.isEmpty());
    const QSet<quint32> seen(read.counters.begin(), read.counters.end());
    QStringList missing, backwards;
    for (quint32 counter = read.counters.first(); counter <= read.counters.last(); ++counter)
      if (!seen.contains(counter)) missing << QString::number(counter);
    for (qsizetype i = 1; i < read.counters.size(); ++i)
      if (read.counters[i] < read.counters[i - 1]) backwards << QString::number(read.counters[i]);
    qInfo("counters %u to %u in %d frames, %lld missing", read.counters.first(), read.counters.last(), read.frames,
          qint64(missing.size()));
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("the movie lacks ") + missing.join(QLatin1Char(' '))));
    QVERIFY2(backwards.isEmpty(), qPrintable(backwards.join(QLatin1Char(' '))));
    QVERIFY2(read.counters.last() - read.counters.first() + 1 >= quint32(kGnomeSeconds * kGnomeCounterFps * 8 / 10),
             qPrintable(QString::number(read.counters.last() - read.counters.first() + 1)));
    app.stop();
  }

  // A stop while GNOME's chooser is up takes it down within a second, and nothing is said or saved.
  void aStopDuringTheChooserClosesItAndSaysNothing() {
    TestEnvironment::IsolatedHome home;
    QVERIFY(seed(QStringLiteral("sc"), QStringLiteral("main")));
    QuilloraAppProcess app;
    const KeptLog kept(app, QStringLiteral("quillora-gnome-stop-in-chooser"));
    QVERIFY2(ready(app), qPrintable(app.log()));
    QVERIFY(callAppAction(QStringLiteral("ToggleRecording")));
    QElapsedTimer waiting;
    waiting.start();
    while (!GnomeDesktop::chooserIsShown() && waiting.elapsed() < 30000) app.pump(100);
    QVERIFY2(GnomeDesktop::chooserIsShown(), "GNOME's chooser never showed");

    QElapsedTimer sinceStop;
    sinceStop.start();
    QVERIFY(callAppAction(QStringLiteral("ToggleRecording")));
    qint64 goneBy = -1;
    while (sinceStop.elapsed() < 10000) {
      const qint64 at = sinceStop.elapsed();
      if (!GnomeDesktop::chooserIsShown()) {
        goneBy = at;
        break;
      }
      app.pump(50);
    }
    QVERIFY2(goneBy >= 0, "the chooser was still up 10 s after the stop");
    qInfo("the chooser was gone in a frame taken %lld ms after the stop", goneBy);
    QVERIFY2(goneBy <= 1000, qPrintable(QString::number(goneBy)));
    app.pump(3000);
    QVERIFY2(notices().isEmpty(), qPrintable(notices().join(QLatin1Char('\n'))));
    QVERIFY(movies().isEmpty());
    app.stop();
  }
};

QUILLORA_TEST_MAIN(WaylandRecordingsGnomeSessionTest)
#include "test_wayland_recordings_gnome_session.moc"
