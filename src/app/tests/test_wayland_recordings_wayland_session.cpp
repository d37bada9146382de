// Recordings of the real application on a real Wayland desktop (mutter with XWayland, PipeWire,
// the portal front end and the session's test backend), started and stopped on the session bus as
// the hot keys do. A native Wayland client draws a frame counter ten times a second; each movie
// must decode cleanly, show the client where the desktop shows it, and hold every frame of it the
// desktop sent while it recorded.
#include "platform/testing/test_registry.h"

#include "app/tests/wayland_recording_support.h"
#include "platform/testing/frame_counter_band.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

using namespace WaylandRecordingSupport;

const QColor kClient(40, 110, 200);
constexpr int kCounterFps = 10;
constexpr int kSeconds = 10;
constexpr int kRecordingFps = 30;  // the application's own frame rate

QSize movieSize(const QString& path) {
  for (const QJsonValue& stream : MediaTools::ffprobe(path).value(QStringLiteral("streams")).toArray())
    if (stream.toObject().value(QStringLiteral("codec_type")).toString() == QLatin1String("video"))
      return {stream.toObject().value(QStringLiteral("width")).toInt(), stream.toObject().value(QStringLiteral("height")).toInt()};
  return {};
}

// What the engine said of the last recording's ticks when it could not keep up with every one
// (written, skipped); none when it wrote a frame for each.
std::optional<std::pair<qint64, qint64>> g_droppedTicks;
// The warnings the application logged while the last recording ran, for a failure's message.
QStringList g_recordingWarnings;

// Records for kSeconds with the target set, and gives the movie saved.
QString record(QuilloraAppProcess& app, const std::function<void()>& pick = {},
              const QString& startedLine = QStringLiteral("✅ MobilityCore recording started successfully")) {
  g_droppedTicks.reset();
  g_recordingWarnings.clear();
  const qsizetype logged = app.log().size();
  const int dropped = app.count(QStringLiteral(" frames during recording ("));
  const int started = app.count(startedLine);
  const int saved = app.count(QStringLiteral("📢 Notification sent: Recording Saved"));
  const QStringList before = movies();
  if (!callAppAction(QStringLiteral("ToggleRecording"))) return {};
  if (pick) pick();
  QElapsedTimer waiting;
  waiting.start();
  while (app.count(startedLine) == started && waiting.elapsed() < 60000) app.pump(100);
  if (app.count(startedLine) == started) return {};
  app.pump(kSeconds * 1000);
  if (!callAppAction(QStringLiteral("ToggleRecording"))) return {};
  waiting.restart();
  while (app.count(QStringLiteral("📢 Notification sent: Recording Saved")) == saved && waiting.elapsed() < 60000)
    app.pump(100);
  if (app.count(QStringLiteral(" frames during recording (")) > dropped) {
    const QStringList said = app.log().split(QLatin1Char('\n')).filter(QStringLiteral(" frames during recording ("));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("\\((\\d+) frames written, (\\d+) skipped")).match(said.last());
    if (m.hasMatch()) g_droppedTicks = std::make_pair(m.captured(1).toLongLong(), m.captured(2).toLongLong());
  }
  g_recordingWarnings = app.log().mid(logged).split(QLatin1Char('\n')).filter(QStringLiteral("⚠️"));
  for (const QString& movie : movies())
    if (!before.contains(movie)) return movie;
  return {};
}

// The movie decodes without a complaint, has its frame rate's worth of frames, shows the client's
// colour where the client is, and shows every counter the desktop sent from the first it holds to
// the last, in order (but where it skips ticks the engine said it skipped).
void expectTheClient(const QString& movie, const QRect& client, const QList<quint32>& sent, const QString& what) {
  QVERIFY2(!movie.isEmpty(), qPrintable(what + QStringLiteral(": no movie was saved")));
  const KeptMovieOnFailure kept(movie);
  const MediaTools::FrameCount count = MediaTools::countFrames(movie);
  QVERIFY2(count.ok && count.errors.isEmpty(), qPrintable(what + QLatin1Char('\n') + count.errors));
  const double seconds = movieSeconds(movie);
  const qint64 frames = count.frames.value(0);
  qInfo("%s: %s, %lld frames in %.2f s", qPrintable(what), qPrintable(QFileInfo(movie).fileName()), frames, seconds);
  // A steady rate whatever the client draws: the desktop sends only what changed. A busy machine
  // may leave the engine behind; the ticks it skipped it says, and the movie holds every frame it
  // wrote, with the skipped ticks covering the rest of its time.
  qint64 ticks = frames;
  if (g_droppedTicks) {
    qInfo("%s: the engine wrote %lld frames and skipped %lld ticks", qPrintable(what), g_droppedTicks->first, g_droppedTicks->second);
    QVERIFY2(frames >= g_droppedTicks->first,
             qPrintable(QStringLiteral("%1: %2 frames, the engine wrote %3").arg(what).arg(frames).arg(g_droppedTicks->first)));
    ticks = g_droppedTicks->first + g_droppedTicks->second;
  }
  QVERIFY2(ticks >= qint64(seconds * kRecordingFps * 0.97),
           qPrintable(QStringLiteral("%1 frames and skipped ticks in %2 s").arg(ticks).arg(seconds)));

  const QImage middle = WaylandSession::movieFrame(movie, seconds / 2);
  QVERIFY2(!middle.isNull(), qPrintable(what));
  const QRect below = client.adjusted(4, FrameCounterBand::kHeight + 4, -4, -4);
  QVERIFY2(WaylandSession::isSolid(middle, below, kClient, 16),
           qPrintable(QStringLiteral("%1: the client's colour is not at (%2, %3) %4x%5")
                          .arg(what)
                          .arg(below.x())
                          .arg(below.y())
                          .arg(below.width())
                          .arg(below.height())));

  const WaylandSession::MovieCounters read = WaylandSession::movieCounters(movie, client.topLeft());
  QVERIFY2(read.decoded, qPrintable(read.errors));
  QVERIFY2(read.unreadable == 0, qPrintable(QStringLiteral("%1: %2 of %3 frames show no counter").arg(what).arg(read.unreadable).arg(read.frames)));
  // A counter the desktop sent may be missing only where the movie skips ticks, and it skips only
  // those the engine said it skipped.
  const MovieSkips skips = movieSkips(movie, read.counters, kRecordingFps);
  QVERIFY2(skips.read, qPrintable(what + QStringLiteral(": ") + skips.error));
  const qint64 saidSkipped = g_droppedTicks ? g_droppedTicks->second : 0;
  QVERIFY2(skips.ticks <= saidSkipped, qPrintable(QStringLiteral("%1: the movie skips %2 ticks, the engine said it skipped %3")
                                                     .arg(what)
                                                     .arg(skips.ticks)
                                                     .arg(saidSkipped)));
  const QString faults = counterFaults(what, read.counters, sent, skips.inGaps);
  QVERIFY2(faults.isEmpty(), qPrintable(faults + QLatin1Char('\n') + g_recordingWarnings.join(QLatin1Char('\n'))));
  // Ten seconds of a client drawing ten a second (a start and a stop a little off the hot keys).
  const quint32 first = read.counters.first(), last = read.counters.last();
  QVERIFY2(last - first + 1 >= quint32(kSeconds * kCounterFps * 8 / 10), qPrintable(QString::number(last - first + 1)));
}

// Press, move in steps, release, on our selection window (through XWayland).
void drag(QuilloraAppProcess& app, QPoint from, QPoint to) {
  const auto xdo = [](const QStringList& arguments) { SessionTools::output(QStringLiteral("xdotool"), arguments); };
  xdo({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())});
  app.pump(150);
  xdo({QStringLiteral("mousedown"), QStringLiteral("1")});
  app.pump(150);
  for (int i = 1; i <= 5; ++i) {
    const QPoint at = from + (to - from) * i / 5;
    xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    app.pump(80);
  }
  xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
}

}  // namespace

class WaylandRecordingsSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_WAYLAND_SESSION(); }

  void init() {
    QVERIFY(approveEveryShare());
  }

  // A window through the desktop's chooser, the display, then a region of that display: the
  // desktop is asked for the window and for the display (whose kept choice from another run it no
  // longer knows: the user is asked again), and the region, a part of the display's stream,
  // starts without asking.
  void windowDisplayAndRegionRecordingsHoldEveryFrameTheDesktopSent() {
    TestEnvironment::IsolatedHome home;
    QVERIFY(seed(QStringLiteral("sc"), QStringLiteral("window"),
                 {{QStringLiteral("ScreenCastRestoreTokens"),
                   QVariantMap{{QStringLiteral("monitor:XWAYLAND0"), QStringLiteral("a-token-this-desktop-never-gave")}}}}));
    SentCounters sent;
    QuilloraAppProcess app;
    const KeptLog kept(app, QStringLiteral("quillora-recordings"));
    QVERIFY2(ready(app), qPrintable(app.log()));
    // Shown last, it has the focus: what this desktop's chooser offers for a window.
    WaylandColourWindow client(kClient, QSize(400, 300), QStringLiteral("counter"), kCounterFps);
    const QRect where = client.waitUntilShown();
    QVERIFY2(!where.isEmpty() && where.right() < 1920, "the client is not on the first display");

    QVERIFY(sent.watch(QPoint(0, 0)));
    const QString window = record(app);
    QVERIFY2(!window.isEmpty(), qPrintable(app.log().right(4000)));
    expectTheClient(window, QRect(QPoint(0, 0), where.size()), sent.counters(), QStringLiteral("window"));
    QCOMPARE(movieSize(window), where.size());

    QVERIFY(callAppAction(QStringLiteral("SetRecordingTarget"), {QStringLiteral("main")}));
    QVERIFY(sent.watch(where.topLeft()));
    const QString display = record(app);
    QVERIFY2(!display.isEmpty(), qPrintable(app.log().right(4000)));
    expectTheClient(display, where, sent.counters(), QStringLiteral("display"));
    QCOMPARE(movieSize(display), QSize(1920, 1080));

    QVERIFY(callAppAction(QStringLiteral("SetRecordingTarget"), {QStringLiteral("region")}));
    // The region is cut from the display's stream.
    QVERIFY(sent.watch(where.topLeft()));
    const QString region = record(app, [&] {
      QVERIFY(app.waitForLine(QStringLiteral("📺 MobilityCoreRegionSelector: Created overlays on 2 screen(s)")));
      app.pump(500);
      drag(app, where.topLeft() - QPoint(60, 50), where.bottomRight() + QPoint(70, 40));
    });
    QVERIFY2(!region.isEmpty(), qPrintable(app.log().right(4000)));
    const QRegularExpression pending(QStringLiteral("Set pending region: \\((\\d+), (\\d+), (\\d+), (\\d+)\\)"));
    const QRegularExpressionMatch chosen = pending.match(app.log());
    QVERIFY2(chosen.hasMatch(), qPrintable(app.log().right(3000)));
    const QPoint origin(chosen.captured(1).toInt(), chosen.captured(2).toInt());
    expectTheClient(region, QRect(where.topLeft() - origin, where.size()), sent.counters(), QStringLiteral("region"));
    QCOMPARE(movieSize(region), QSize(chosen.captured(3).toInt(), chosen.captured(4).toInt()));

    QCOMPARE(screenCastConsents(), (QStringList{QStringLiteral("asked"), QStringLiteral("asked"), QStringLiteral("restored")}));
    for (const QString& movie : {window, display, region}) QCOMPARE(historyCount(QFileInfo(movie).fileName()), 1);
    app.stop();
  }

  // AppCore's picture of a display comes from the same streams (its sound stays on PulseAudio).
  void anAppCoreDisplayRecordingHoldsEveryFrameTheDesktopSent() {
    TestEnvironment::IsolatedHome home;
    QVERIFY(seed(QStringLiteral("appcore"), QStringLiteral("main")));
    SentCounters sent;
    QuilloraAppProcess app;
    const KeptLog kept(app, QStringLiteral("quillora-appcore"));
    QVERIFY2(ready(app), qPrintable(app.log()));
    WaylandColourWindow client(kClient, QSize(400, 300), QStringLiteral("counter"), kCounterFps);
    const QRect where = client.waitUntilShown();
    QVERIFY2(!where.isEmpty() && where.right() < 1920, "the client is not on the first display");
    QVERIFY(sent.watch(where.topLeft()));
    const QString movie = record(app, {}, QStringLiteral("✅ AppCore recording started successfully"));
    QVERIFY2(!movie.isEmpty(), qPrintable(app.log().right(4000)));
    expectTheClient(movie, where, sent.counters(), QStringLiteral("AppCore display"));
    QCOMPARE(movieSize(movie), QSize(1920, 1080));
    QCOMPARE(screenCastConsents(), QStringList{QStringLiteral("asked")});
    app.stop();
  }

  // A region drawn on the main display while the user picks the other display in the desktop's
  // chooser: the other display's stream does not hold the region, so nothing is recorded from it
  // and the notice says why.
  void aRegionIsNeverCutOutOfAnotherDisplaysStream() {
    TestEnvironment::IsolatedHome home;
    QVERIFY(seed(QStringLiteral("sc"), QStringLiteral("region")));
    QVERIFY(TestPortalBackend::setMonitor(QStringLiteral("Meta-1")));
    const auto restore = qScopeGuard([] { TestPortalBackend::setMonitor({}); });
    QuilloraAppProcess app;
    const KeptLog kept(app, QStringLiteral("quillora-region-other-display"));
    QVERIFY2(ready(app), qPrintable(app.log()));
    clearNotices();
    QVERIFY(callAppAction(QStringLiteral("ToggleRecording")));
    QVERIFY(app.waitForLine(QStringLiteral("📺 MobilityCoreRegionSelector: Created overlays on 2 screen(s)")));
    app.pump(500);
    drag(app, QPoint(300, 300), QPoint(700, 600));
    QVERIFY2(app.waitForLine(QStringLiteral("recording failed to start"), 60000), qPrintable(app.log().right(4000)));
    app.pump(1500);
    const QStringList failed = notices().filter(QStringLiteral("Recording Failed"));
    QVERIFY2(failed.size() == 1 && failed.first().contains(QStringLiteral("where the region was drawn")),
             qPrintable(notices().join(QLatin1Char('\n'))));
    QVERIFY(movies().isEmpty());
    app.stop();
  }
};

QUILLORA_TEST_MAIN(WaylandRecordingsSessionTest)
#include "test_wayland_recordings_wayland_session.moc"
