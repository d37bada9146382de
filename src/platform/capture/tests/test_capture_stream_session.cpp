#include "platform/testing/test_registry.h"
#include "platform/testing/solid_colour_window.h"
#include "platform/capture/capture_exclusion_registry.h"
#include "platform/capture/capture_stream.h"
#include "platform/capture/shareable_content.h"
#include "platform/foundation/scheduler.h"
#include "platform/testing/colour_window_process.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_build_paths.h"
#include "platform/testing/x11_painted_window.h"

#include <QDir>
#include <QMutex>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QThread>

#include <xcb/xcb.h>

#include <ctime>
#include <limits>
#include <memory>
#include <optional>

namespace {

// Frames as the consumer's queue receives them.
struct FrameLog {
  QMutex mutex;
  QList<CaptureFrame> frames;
  QList<CaptureFrame> taken() {
    QMutexLocker lock(&mutex);
    return frames;
  }
  int count() {
    QMutexLocker lock(&mutex);
    return frames.size();
  }
  // Keeps only the newest frames' pixels so that the stream never runs out of buffers.
  void add(const CaptureFrame& frame) {
    QMutexLocker lock(&mutex);
    frames.append(frame);
    for (int i = 0; i + 2 < frames.size(); ++i) frames[i].sample.pixels = PixelBuffer();
  }
};

QImage imageOf(const PixelBuffer& pixels) {
  return QImage(pixels.data(), pixels.width(), pixels.height(), pixels.bytesPerRow(), QImage::Format_RGB32).copy();
}

std::optional<ShareableContent> content() {
  std::optional<ShareableContent> result;
  bool done = false;
  ShareableContent::fetch([&](std::optional<ShareableContent> c, QString) {
    result = std::move(c);
    done = true;
  });
  (void)QTest::qWaitFor([&] { return done; }, 5000);
  return result;
}

ShareableDisplay displayNamed(const ShareableContent& content, const QString& name) {
  for (const ShareableDisplay& display : content.displays)
    if (display.name == name) return display;
  return {};
}

// Starts a stream into `log` and waits for the start to complete; returns the start's error.
QString startInto(CaptureStream& stream, SerialQueue& queue, FrameLog& log) {
  stream.addStreamOutput(&queue, [&log](const CaptureFrame& frame) { log.add(frame); });
  std::optional<QString> result;
  stream.startCapture([&](const QString& error) { result = error; });
  (void)QTest::qWaitFor([&] { return result.has_value(); }, 5000);
  return result.value_or(QStringLiteral("no answer"));
}

// Starts the stream and lets its first frames pass: whatever the test changes after this comes
// on a still screen.
bool startAndSettle(CaptureStream& stream) {
  std::optional<QString> started;
  stream.startCapture([&](const QString& error) { started = error; });
  if (!QTest::qWaitFor([&] { return started.has_value(); }, 5000) || !started->isEmpty()) return false;
  QTest::qWait(800);
  return true;
}

bool stopAndWait(CaptureStream& stream) {
  bool stopped = false;
  stream.stopCapture([&](const QString&) { stopped = true; });
  return QTest::qWaitFor([&] { return stopped; }, 5000);
}

QImage latestImage(FrameLog& log) {
  const QList<CaptureFrame> frames = log.taken();
  for (auto it = frames.rbegin(); it != frames.rend(); ++it)
    if (!it->sample.pixels.isNull()) return imageOf(it->sample.pixels);
  return {};
}

int64_t monotonicNowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// What each complete frame of a stream showed: its tick, which picture it is, and the colour at
// `point` of it. Made before the stream's queue, so that it outlives every frame handed on.
class ProbedFrames {
 public:
  struct Seen {
    int64_t at;  // its tick
    uint64_t picture;
    uint32_t colour;
    int64_t arrived;  // when it was handed on (a late tick reads after its time)
  };
  explicit ProbedFrames(QPoint point) : m_point(point) {}
  void watch(CaptureStream& stream, SerialQueue& queue) {
    stream.addStreamOutput(&queue, [this, point = m_point](const CaptureFrame& frame) {
      if (frame.status != CaptureFrame::Status::complete) return;
      const PixelBuffer& pixels = frame.sample.pixels;
      QMutexLocker lock(&m_mutex);
      m_seen.append({frame.sample.presentationTime().convertScale(MediaTime::kHostTimescale).value(), pixels.pictureId(),
                     *reinterpret_cast<const uint32_t*>(pixels.data() + point.y() * pixels.bytesPerRow() + 4 * point.x()) &
                         0xffffff,
                     monotonicNowNs()});
    });
  }
  QList<Seen> taken() {
    QMutexLocker lock(&m_mutex);
    return m_seen;
  }

 private:
  QPoint m_point;
  QMutex m_mutex;
  QList<Seen> m_seen;
};

// A window whose colour changes while it is shown, repainted by our own process.
class RepaintedWindow : public QRasterWindow {
 public:
  explicit RepaintedWindow(QColor colour) : m_colour(colour) { setFlag(Qt::FramelessWindowHint); }
  void setColour(QColor colour) {
    m_colour = colour;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(0, 0), size()), m_colour); }

 private:
  QColor m_colour;
};

// Shows one of our windows at `place`, left out of every capture from now on.
bool showExcluded(QWindow& window, const QRect& place) {
  window.setGeometry(place);
  CaptureExclusionRegistry::shared().registerWindow(quint32(window.winId()));
  window.show();
  return QTest::qWaitForWindowExposed(&window);
}

CaptureStreamConfiguration withoutCursor(int fps) {
  CaptureStreamConfiguration configuration;
  configuration.fps = fps;
  configuration.showsCursor = false;
  return configuration;
}

// Grabs the X server from a connection of its own for `ms`: every other client's requests, the
// stream's reads among them, wait until it lets go. Returns the span it held the server (host
// clock, as the frames are stamped).
std::pair<int64_t, int64_t> holdServer(int ms) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  xcb_grab_server(c);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // the grab is in effect
  const int64_t from = monotonicNowNs();
  QThread::msleep(ulong(ms));
  const int64_t to = monotonicNowNs();
  xcb_ungrab_server(c);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  xcb_disconnect(c);
  return {from, to};
}

// The stamps of a stream's delivered frames (the stopped frame left out), checked against its
// ticks: each stamp lies a whole number of ticks after the one before, and the ticks between two
// frames are exactly the ones the stream counted as skipped. Returns the ticks each frame came
// after its predecessor (the first: 1).
QList<int64_t> tickSteps(const QList<CaptureFrame>& frames, const CaptureStream& stream, int fps) {
  const int64_t interval = 1'000'000'000 / fps;
  QList<int64_t> steps;
  int64_t skipped = 0;
  for (int i = 0; i + 1 < frames.size(); ++i) {
    const MediaTime at = frames[i].sample.presentationTime();
    if (i == 0) {
      steps << 1;
      continue;
    }
    const int64_t step = (at - frames[i - 1].sample.presentationTime()).convertScale(MediaTime::kHostTimescale).value();
    if (step <= 0 || step % interval != 0) {
      qWarning("frame %d stamped %lld ns after the one before, not a whole number of ticks", i, qlonglong(step));
      return {};
    }
    steps << step / interval;
    skipped += step / interval - 1;
  }
  if (skipped != stream.skippedTicks()) {
    qWarning("%lld ticks missing between the frames, %lld counted as skipped", qlonglong(skipped),
             qlonglong(stream.skippedTicks()));
    return {};
  }
  return steps;
}

int threadCount() { return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }

}  // namespace

class CaptureStreamSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    const auto c = content();
    QVERIFY(c);
    m_content = *c;
    QCOMPARE(m_content.displays.size(), 2);
  }

  void shareableContentListsTheOtherApplicationsWindows() {
    ColourWindowProcess helper(testBuildPath(QUILLORA_COLOUR_WINDOW), QColor(200, 40, 40), QRect(300, 300, 200, 150),
                               QStringLiteral("QuilloraListedHelper"));
    QVERIFY(helper.waitUntilShown());
    const auto c = content();
    QVERIFY(c);
    const ShareableWindow* window = c->window(helper.windowID());
    QVERIFY(window);
    QVERIFY(window->isOnScreen);
    QVERIFY(window->owningApplication);
    QCOMPARE(window->owningApplication->processID, qint32(helper.processID()));
    QCOMPARE(window->owningApplication->bundleIdentifier.value_or(QString()), QStringLiteral("QuilloraListedHelper"));
    bool listed = false;
    for (const ShareableApplication& application : c->applications)
      listed |= application.processID == qint32(helper.processID()) &&
                application.bundleIdentifier == QStringLiteral("QuilloraListedHelper");
    QVERIFY(listed);
    const X11WindowOwner owner = windowOwnerOf(helper.windowID());
    QCOMPARE(owner.bundleIdentifier.value_or(QString()), QStringLiteral("QuilloraListedHelper"));
    QCOMPARE(windowOwnerOf(0x1ffffff0u).ownerName, QStringLiteral("Unknown"));
  }

  void displayStreamDeliversTimedFrames() {
    SerialQueue queue(QStringLiteral("test.stream.display"));
    FrameLog log;
    CaptureStreamConfiguration configuration;
    configuration.fps = 30;
    CaptureStream stream(CaptureContentFilter::forDisplay(displayNamed(m_content, QStringLiteral("M-2"))), configuration);
    QCOMPARE(startInto(stream, queue, log), QString());
    QTest::qWait(2000);
    QVERIFY(stopAndWait(stream));
    const QList<CaptureFrame> frames = log.taken();
    // Every tick of the two seconds is accounted for: delivered, or skipped as late (never
    // bunched up). On a quiet machine that is at least 50 frames; a starved one (a loaded CI host)
    // shows its shortfall as late ticks, and says so. How many arrive is the benchmark's business
    // (bench/capture-stream), not this test's: here frames must flow and none may be lost.
    const QString counts = QStringLiteral("%1 frames, %2 late ticks, %3 pool-exhausted ticks")
                               .arg(frames.size())
                               .arg(stream.lateTicks())
                               .arg(stream.poolExhaustedTicks());
    QVERIFY2(frames.size() - 1 + stream.lateTicks() >= 58, qPrintable(counts));
    QCOMPARE(stream.poolExhaustedTicks(), int64_t(0));
    QVERIFY2(frames.size() >= 3, qPrintable(counts));
    if (frames.size() < 50) qWarning("capture stream starved by the machine's load: %s", qPrintable(counts));
    QCOMPARE(frames.last().status, CaptureFrame::Status::stopped);
    MediaTime previous;
    for (int i = 0; i + 1 < frames.size(); ++i) {
      QCOMPARE(frames[i].status, CaptureFrame::Status::complete);
      QCOMPARE(frames[i].contentRect, QRectF(0, 0, 1920, 1080));
      QVERIFY(frames[i].sample.presentationTime() > previous);
      previous = frames[i].sample.presentationTime();
    }
    QCOMPARE(latestImage(log).size(), QSize(1920, 1080));
    QCOMPARE(stream.deliveredFrames(), int64_t(frames.size() - 1));
    QVERIFY(!stream.isRunning());
  }

  // A read the X server answers after a few frame times (here: another client holds it for
  // 60 ms, under four ticks at 60 fps) costs no frame: the ticks it held up are read back to back
  // once it answers, each stamped for its own tick.
  void aSlowReadCostsNoTick_data() {
    QTest::addColumn<bool>("window");
    QTest::newRow("display") << false;
    QTest::newRow("window") << true;
  }
  void aSlowReadCostsNoTick() {
    QFETCH(bool, window);
    constexpr int fps = 60;
    CaptureContentFilter filter = CaptureContentFilter::forDisplay(displayNamed(m_content, QStringLiteral("M-2")));
    std::unique_ptr<ColourWindowProcess> helper;
    if (window) {
      helper = std::make_unique<ColourWindowProcess>(testBuildPath(QUILLORA_COLOUR_WINDOW), QColor(30, 90, 200),
                                                     QRect(2200, 200, 400, 300), QStringLiteral("QuilloraHeldHelper"));
      QVERIFY(helper->waitUntilShown());
      const auto c = content();
      QVERIFY(c && c->window(helper->windowID()));
      filter = CaptureContentFilter::forWindow(*c->window(helper->windowID()));
    }
    SerialQueue queue(QStringLiteral("test.stream.held"));
    FrameLog log;
    CaptureStream stream(filter, withoutCursor(fps));
    QCOMPARE(startInto(stream, queue, log), QString());
    QTRY_VERIFY(log.count() >= 10);
    const auto held = holdServer(60);
    QTest::qWait(300);
    QVERIFY(stopAndWait(stream));

    QVERIFY(stream.slowReads() >= 1);
    const QList<CaptureFrame> frames = log.taken();
    const QList<int64_t> steps = tickSteps(frames, stream, fps);
    QVERIFY(!steps.isEmpty());
    // The ticks due while the server was held and just after it were all taken. (A loaded
    // machine may starve the stream elsewhere in the run; that is counted, not failed here.)
    const int64_t interval = 1'000'000'000 / fps;
    for (int i = 1; i < steps.size(); ++i) {
      const int64_t at = frames[i].sample.presentationTime().convertScale(MediaTime::kHostTimescale).value();
      if (at < held.first - interval || at > held.second + 2 * interval) continue;
      QVERIFY2(steps[i] == 1, qPrintable(QStringLiteral("frame %1 came %2 ticks after the one before (%3 late ticks)")
                                             .arg(i)
                                             .arg(steps[i])
                                             .arg(stream.lateTicks())));
    }
  }

  // A stall far beyond a few frames is not made good with a burst of reads of the same moment:
  // its ticks are skipped and counted, and the stream goes on from the tick that is due.
  void aLongStallIsSkippedAndCounted() {
    constexpr int fps = 60;
    constexpr int heldMs = 400;
    SerialQueue queue(QStringLiteral("test.stream.stalled"));
    FrameLog log;
    CaptureStream stream(CaptureContentFilter::forDisplay(displayNamed(m_content, QStringLiteral("M-2"))),
                         withoutCursor(fps));
    QCOMPARE(startInto(stream, queue, log), QString());
    QTRY_VERIFY(log.count() >= 10);
    const auto held = holdServer(heldMs);
    QTest::qWait(200);
    QVERIFY(stopAndWait(stream));

    const QList<CaptureFrame> frames = log.taken();
    QVERIFY(!tickSteps(frames, stream, fps).isEmpty());
    // The held span covers 24 ticks; all but the one blocked at its start, the one due at its
    // end and those within the 100 ms the stream may catch up are skipped.
    QVERIFY2(stream.lateTicks() >= (heldMs - 100) * fps / 1000 - 2, qPrintable(QString::number(stream.lateTicks())));
    int inside = 0;
    for (int i = 0; i + 1 < frames.size(); ++i) {
      const int64_t at = frames[i].sample.presentationTime().convertScale(MediaTime::kHostTimescale).value();
      inside += at > held.first && at < held.second;
    }
    QVERIFY2(inside <= 2, qPrintable(QStringLiteral("%1 frames stamped while the server was held").arg(inside)));
  }

  void regionStreamShowsTheRegionAndTheCursorOnlyWhenAsked() {
    const QColor colour(20, 120, 220);
    ColourWindowProcess helper(testBuildPath(QUILLORA_COLOUR_WINDOW), colour, QRect(40, 60, 800, 500),
                               QStringLiteral("QuilloraRegionHelper"));
    QVERIFY(helper.waitUntilShown());
    QProcess::execute(QStringLiteral("/usr/bin/xdotool"), {QStringLiteral("mousemove"), QStringLiteral("420"), QStringLiteral("280")});
    QTest::qWait(200);
    auto solidShare = [&](const QImage& image) {
      int solid = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) solid += image.pixelColor(x, y) == colour;
      return double(solid) / double(image.width() * image.height());
    };
    for (const bool cursor : {false, true}) {
      SerialQueue queue(QStringLiteral("test.stream.region"));
      FrameLog log;
      CaptureStreamConfiguration configuration;
      configuration.fps = 20;
      configuration.showsCursor = cursor;
      configuration.sourceRect = QRectF(100, 100, 640, 360);
      CaptureStream stream(CaptureContentFilter::forDisplay(displayNamed(m_content, QStringLiteral("M-1"))), configuration);
      QCOMPARE(startInto(stream, queue, log), QString());
      QTRY_VERIFY(log.count() >= 3);
      QVERIFY(stopAndWait(stream));
      const QImage image = latestImage(log);
      QCOMPARE(image.size(), QSize(640, 360));
      if (cursor) {
        QVERIFY(solidShare(image) < 1.0);
        QVERIFY(solidShare(image) > 0.95);
      } else {
        QCOMPARE(solidShare(image), 1.0);
      }
    }
  }

  void windowStreamShowsTheWindowsOwnPixelsAndFollowsItsSize() {
    ColourWindowProcess window(testBuildPath(QUILLORA_COLOUR_WINDOW), QColor(30, 200, 60), QRect(1000, 200, 400, 300),
                               QStringLiteral("QuilloraWindowHelper"));
    QVERIFY(window.waitUntilShown());
    ColourWindowProcess cover(testBuildPath(QUILLORA_COLOUR_WINDOW), QColor(220, 30, 30), QRect(1200, 150, 500, 500),
                              QStringLiteral("QuilloraCoverHelper"));
    QVERIFY(cover.waitUntilShown());
    const auto c = content();
    QVERIFY(c && c->window(window.windowID()));
    SerialQueue queue(QStringLiteral("test.stream.window"));
    FrameLog log;
    CaptureStreamConfiguration configuration;
    configuration.fps = 20;
    configuration.showsCursor = false;
    CaptureStream stream(CaptureContentFilter::forWindow(*c->window(window.windowID())), configuration);
    QCOMPARE(startInto(stream, queue, log), QString());
    QTRY_VERIFY(log.count() >= 3);
    QImage image = latestImage(log);
    QCOMPARE(image.size(), QSize(400, 300));
    QCOMPARE(image.pixelColor(350, 150), QColor(30, 200, 60));  // under the cover on screen
    QCOMPARE(image.pixelColor(50, 150), QColor(30, 200, 60));

    QProcess::execute(QStringLiteral("/usr/bin/xdotool"), {QStringLiteral("windowsize"), QString::number(window.windowID()),
                                                             QStringLiteral("500"), QStringLiteral("260")});
    QTRY_COMPARE(latestImage(log).size(), QSize(500, 260));
    QCOMPARE(latestImage(log).pixelColor(450, 200), QColor(30, 200, 60));
    QVERIFY(stopAndWait(stream));
  }

  void excludedWindowsAndApplicationsAreLeftOut() {
    const QColor beneath(240, 200, 0);
    ColourWindowProcess background(testBuildPath(QUILLORA_COLOUR_WINDOW), beneath, QRect(100, 100, 900, 600),
                                   QStringLiteral("QuilloraBackgroundHelper"));
    QVERIFY(background.waitUntilShown());
    // Over the background and under the right part of the excluded application's window: each
    // part of the hole shows the window right beneath it.
    const QColor middle(30, 160, 90);
    ColourWindowProcess between(testBuildPath(QUILLORA_COLOUR_WINDOW), middle, QRect(330, 120, 300, 400),
                                QStringLiteral("QuilloraMiddleHelper"));
    QVERIFY(between.waitUntilShown());
    ColourWindowProcess excludedApp(testBuildPath(QUILLORA_COLOUR_WINDOW), QColor(200, 0, 200), QRect(200, 200, 200, 150),
                                    QStringLiteral("QuilloraExcludedHelper"));
    QVERIFY(excludedApp.waitUntilShown());
    SolidColourWindow own(QColor(0, 0, 255));
    own.setGeometry(QRect(600, 300, 200, 150));
    CaptureExclusionRegistry::shared().registerWindow(quint32(own.winId()));
    own.show();
    QVERIFY(QTest::qWaitForWindowExposed(&own));
    QTest::qWait(400);

    const auto c = content();
    QVERIFY(c);
    QList<ShareableApplication> excluded;
    for (const ShareableApplication& application : c->applications)
      if (application.bundleIdentifier == QStringLiteral("QuilloraExcludedHelper")) excluded << application;
    QCOMPARE(excluded.size(), 1);

    SerialQueue queue(QStringLiteral("test.stream.exclusions"));
    FrameLog log;
    CaptureStreamConfiguration configuration;
    configuration.fps = 20;
    configuration.showsCursor = false;
    CaptureStream stream(CaptureContentFilter::forDisplay(displayNamed(*c, QStringLiteral("M-1"))), configuration);
    QCOMPARE(startInto(stream, queue, log), QString());
    QTRY_VERIFY(log.count() >= 3);
    QImage image = latestImage(log);
    QCOMPARE(image.pixelColor(700, 375), beneath);                 // the registered own window
    QCOMPARE(image.pixelColor(300, 275), QColor(200, 0, 200));     // not excluded yet

    CaptureContentFilter filter = CaptureContentFilter::forDisplay(displayNamed(*c, QStringLiteral("M-1")), excluded);
    stream.updateContentFilter(filter);
    QTRY_COMPARE(latestImage(log).pixelColor(300, 275), beneath);
    image = latestImage(log);
    QCOMPARE(image.pixelColor(210, 210), beneath);
    QCOMPARE(image.pixelColor(340, 210), middle);
    QCOMPARE(image.pixelColor(395, 345), middle);
    QCOMPARE(image.pixelColor(700, 375), beneath);

    CaptureExclusionRegistry::shared().unregisterWindow(quint32(own.winId()));
    QTRY_COMPARE(latestImage(log).pixelColor(700, 375), QColor(0, 0, 255));
    QVERIFY(stopAndWait(stream));
  }

  void anExcludedWindowAcrossARegionsEdgeShowsWhatLiesBeneathInPlace() {
    // Beneath the excluded window: a yellow window and, partly, a red one; over it a green one.
    const QColor yellow(240, 200, 0), red(220, 30, 30), green(0, 160, 0);
    ColourWindowProcess background(testBuildPath(QUILLORA_COLOUR_WINDOW), yellow, QRect(100, 100, 900, 600),
                                   QStringLiteral("QuilloraBackgroundHelper"));
    QVERIFY(background.waitUntilShown());
    ColourWindowProcess partly(testBuildPath(QUILLORA_COLOUR_WINDOW), red, QRect(280, 240, 60, 200),
                               QStringLiteral("QuilloraPartlyHelper"));
    QVERIFY(partly.waitUntilShown());
    SolidColourWindow excluded(QColor(0, 0, 255));
    QVERIFY(showExcluded(excluded, QRect(200, 250, 200, 150)));
    SolidColourWindow above(green);
    above.setGeometry(QRect(330, 300, 40, 40));
    above.show();
    QVERIFY(QTest::qWaitForWindowExposed(&above));

    SerialQueue queue(QStringLiteral("test.stream.region.exclusions"));
    FrameLog log;
    CaptureStreamConfiguration configuration = withoutCursor(20);
    configuration.sourceRect = QRectF(250, 150, 500, 300);  // the excluded window crosses its left edge
    CaptureStream stream(CaptureContentFilter::forDisplay(displayNamed(m_content, QStringLiteral("M-1"))), configuration);
    QCOMPARE(startInto(stream, queue, log), QString());
    QTRY_COMPARE(latestImage(log).size(), QSize(500, 300));
    const QPoint origin(250, 150);
    QTRY_COMPARE(latestImage(log).pixelColor(QPoint(310, 330) - origin), red);
    QTRY_COMPARE(latestImage(log).pixelColor(QPoint(385, 270) - origin), yellow);
    QTRY_COMPARE(latestImage(log).pixelColor(QPoint(260, 390) - origin), yellow);
    QTRY_COMPARE(latestImage(log).pixelColor(QPoint(350, 320) - origin), green);
    CaptureExclusionRegistry::shared().unregisterWindow(quint32(excluded.winId()));
    QTRY_COMPARE(latestImage(log).pixelColor(QPoint(310, 330) - origin), QColor(0, 0, 255));
    QVERIFY(stopAndWait(stream));
  }

  // What lies beneath is read into memory sized to the excluded window: one that grows past it
  // shows what is beneath all of it, not a stale or cut-off strip.
  void anExcludedWindowThatGrowsShowsWhatLiesBeneathAllOfIt() {
    const QColor yellow(240, 200, 0);
    ColourWindowProcess background(testBuildPath(QUILLORA_COLOUR_WINDOW), yellow, QRect(100, 100, 1000, 700),
                                   QStringLiteral("QuilloraBackgroundHelper"));
    QVERIFY(background.waitUntilShown());
    SolidColourWindow excluded(QColor(0, 0, 255));
    QVERIFY(showExcluded(excluded, QRect(200, 200, 120, 60)));

    SerialQueue queue(QStringLiteral("test.stream.beneath.grows"));
    FrameLog log;
    CaptureStream stream(CaptureContentFilter::forDisplay(displayNamed(m_content, QStringLiteral("M-1"))),
                         withoutCursor(30));
    QCOMPARE(startInto(stream, queue, log), QString());
    QTRY_COMPARE(latestImage(log).pixelColor(260, 230), yellow);
    excluded.setGeometry(QRect(200, 200, 800, 500));  // several times the first strip's memory
    QTRY_COMPARE(excluded.geometry().size(), QSize(800, 500));
    QTest::qWait(300);
    const int resized = log.count();
    QTRY_VERIFY(log.count() >= resized + 5);
    const QImage grown = latestImage(log);
    for (const QPoint& at : {QPoint(205, 205), QPoint(600, 450), QPoint(990, 690), QPoint(260, 230)})
      QCOMPARE(grown.pixelColor(at), yellow);
    CaptureExclusionRegistry::shared().unregisterWindow(quint32(excluded.winId()));
    QTRY_COMPARE(latestImage(log).pixelColor(990, 690), QColor(0, 0, 255));  // it did cover all of that
    QVERIFY(stopAndWait(stream));
  }

  // A stream keeps what lies beneath an excluded window from frame to frame while nothing is
  // drawn there: a window beneath that repaints, and a window that moves in beneath, show in the
  // next frames all the same.
  void whatIsDrawnBeneathAnExcludedWindowReachesTheFrames() {
    const QColor red(220, 30, 30), yellow(240, 200, 0), green(0, 160, 0), blue(0, 0, 255);
    RepaintedWindow beneath(red);
    beneath.setGeometry(QRect(100, 100, 600, 400));
    beneath.show();
    QVERIFY(QTest::qWaitForWindowExposed(&beneath));
    SolidColourWindow comesIn(green);  // stacked under the excluded window, away from it at first
    comesIn.setGeometry(QRect(500, 380, 60, 60));
    comesIn.show();
    QVERIFY(QTest::qWaitForWindowExposed(&comesIn));
    SolidColourWindow excluded(blue);
    QVERIFY(showExcluded(excluded, QRect(200, 200, 200, 100)));

    SerialQueue queue(QStringLiteral("test.stream.beneath.kept"));
    FrameLog log;
    CaptureStream stream(CaptureContentFilter::forDisplay(displayNamed(m_content, QStringLiteral("M-1"))),
                         withoutCursor(30));
    QCOMPARE(startInto(stream, queue, log), QString());
    QTRY_COMPARE(latestImage(log).pixelColor(300, 250), red);
    const int settled = log.count();
    QTRY_VERIFY(log.count() >= settled + 10);  // frames with nothing drawn beneath: the kept pixels
    QCOMPARE(latestImage(log).pixelColor(300, 250), red);

    beneath.setColour(yellow);
    QTRY_COMPARE(latestImage(log).pixelColor(300, 250), yellow);
    // The hole is read from the window's own pixmap, the rest from the screen, which the server
    // brings up to date from that pixmap a moment later: a busy server may show the new colour
    // under the excluded window one frame before it shows it around it.
    QTRY_COMPARE(latestImage(log).pixelColor(150, 150), yellow);

    comesIn.setGeometry(QRect(250, 220, 60, 60));
    QTRY_COMPARE(latestImage(log).pixelColor(280, 250), green);
    QCOMPARE(latestImage(log).pixelColor(350, 250), yellow);
    CaptureExclusionRegistry::shared().unregisterWindow(quint32(excluded.winId()));
    QVERIFY(stopAndWait(stream));
  }

  // A tick with nothing drawn on the captured part of the screen hands on the picture before (the
  // same buffer, which a recording repeats without converting or encoding it again); whatever was
  // drawn, and the pointer's own motion, is in the frame of every tick after it was done.
  void aStillScreenRepeatsItsPictureUntilSomethingChanges_data() {
    QTest::addColumn<bool>("window");
    QTest::newRow("a region of the display") << false;
    QTest::newRow("a window") << true;
  }
  void aStillScreenRepeatsItsPictureUntilSomethingChanges() {
    QFETCH(bool, window);
    const QRect place(300, 200, 320, 240);
    X11PaintedWindow painted(place, 0x102030);
    QVERIFY(painted.isShown());
    painted.movePointer(QPoint(1500, 900));

    // The colour near the window's top-left corner, where the pointer never is.
    ProbedFrames probed(QPoint(4, 4));
    SerialQueue queue(QStringLiteral("test.stream.still"));
    CaptureStreamConfiguration configuration;
    configuration.fps = 30;
    configuration.showsCursor = true;
    ShareableWindow target;
    target.windowID = painted.id();
    target.frame = QRectF(place);
    target.isOnScreen = true;
    if (!window) configuration.sourceRect = QRectF(place);
    CaptureStream stream(window ? CaptureContentFilter::forWindow(target)
                                : CaptureContentFilter::forDisplay(displayNamed(m_content, QStringLiteral("M-1"))),
                         configuration);
    probed.watch(stream, queue);
    QVERIFY(startAndSettle(stream));

    struct Change {
      int64_t asked;
      int64_t done;
      uint32_t corner;
    };
    QList<Change> changes;
    for (const uint32_t colour : {0xc02020u, 0x20c020u, 0x2020c0u}) {
      const int64_t asked = monotonicNowNs();
      changes.append({asked, painted.paint(colour), colour});
      QTest::qWait(500);
    }
    const int64_t moveAsked = monotonicNowNs();
    changes.append({moveAsked, painted.movePointer(place.center()), 0x2020c0u});
    QTest::qWait(500);
    QVERIFY(stopAndWait(stream));

    const QList<ProbedFrames::Seen> seen = probed.taken();
    QVERIFY2(seen.size() >= 20, qPrintable(QString::number(seen.size())));
    QSet<uint64_t> pictures;
    for (const ProbedFrames::Seen& frame : seen) pictures.insert(frame.picture);
    qInfo("%lld frames, %lld pictures", qlonglong(seen.size()), qlonglong(pictures.size()));
    // The first read, one for each change, and a few for what else the desktop drew meanwhile.
    QVERIFY2(pictures.size() <= changes.size() + 4,
             qPrintable(QStringLiteral("%1 pictures in %2 frames").arg(pictures.size()).arg(seen.size())));
    for (int k = 0; k < changes.size(); ++k) {
      const int64_t until = k + 1 < changes.size() ? changes[k + 1].asked : std::numeric_limits<int64_t>::max();
      // The picture handed on last before the change was asked for (a tick stamped before it but
      // late on a busy machine may have read the change already).
      uint64_t before = 0;
      for (const ProbedFrames::Seen& frame : seen)
        if (frame.arrived < changes[k].asked) before = frame.picture;
      bool first = true;
      for (const ProbedFrames::Seen& frame : seen) {
        if (frame.at < changes[k].done || frame.at >= until) continue;
        // A tick stamped before the next change but handed on after it was asked for may hold it.
        const bool next = k + 1 < changes.size() && frame.arrived >= changes[k + 1].asked &&
                          frame.colour == changes[k + 1].corner;
        QVERIFY2(frame.colour == changes[k].corner || next,
                 qPrintable(QStringLiteral("change %1: %2 at a tick %3 ms after it was done")
                                .arg(k)
                                .arg(frame.colour, 6, 16, QLatin1Char('0'))
                                .arg((frame.at - changes[k].done) / 1e6)));
        if (first) QVERIFY2(frame.picture != before, qPrintable(QStringLiteral("change %1 read no new picture").arg(k)));
        first = false;
      }
      QVERIFY2(!first, qPrintable(QStringLiteral("no frame after change %1").arg(k)));
    }
  }

  // Whatever changes the captured region without drawing into a window the recording knows of is
  // in the frame of every tick after it: another window mapped over it, moved onto it or
  // unmapped from it, the pointer's sprite changed where it stands, the screen resized and back,
  // a compositing manager painting, the second monitor.
  void everyKindOfChangeReachesTheTicksAfterIt_data() {
    QTest::addColumn<QString>("change");
    for (const char* change : {"map", "move onto", "unmap", "pointer sprite", "screen resized", "composited", "second monitor"})
      QTest::newRow(change) << QString::fromLatin1(change);
  }
  void everyKindOfChangeReachesTheTicksAfterIt() {
    QFETCH(QString, change);
    const bool second = change == QLatin1String("second monitor");
    const QRect place(second ? 1920 + 300 : 300, 200, 320, 240);
    X11PaintedWindow window(place, 0x102030);
    QVERIFY(window.isShown());
    window.movePointer(QPoint(1500, 900));
    // Another window, on a connection of its own, away from the region until the change.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const auto closeConnection = qScopeGuard([&] { xcb_disconnect(c); });
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const auto done = [&] {
      std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
      return monotonicNowNs();
    };
    const xcb_window_t other = xcb_generate_id(c);
    const uint32_t otherValues[] = {0xe0e000u, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, other, screen->root, 1000, 600, 60, 60, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, otherValues);
    const uint32_t over[] = {uint32_t(place.x() + 10), uint32_t(place.y() + 10)};
    xcb_font_t font = xcb_generate_id(c);
    xcb_open_font(c, font, 6, "cursor");
    // The same glyph in another colour: the sprite changes, its place and size do not.
    const auto glyphCursor = [&](uint16_t green) {
      const xcb_cursor_t cursor = xcb_generate_id(c);
      xcb_create_glyph_cursor(c, cursor, font, font, 150, 151, 0, 0, 0, 0xffff, green, 0xffff);
      return cursor;
    };
    if (change == QLatin1String("unmap") || change == QLatin1String("pointer sprite")) {
      const xcb_cursor_t cursor = glyphCursor(0xffff);
      xcb_change_window_attributes(c, other, XCB_CW_CURSOR, &cursor);
      xcb_configure_window(c, other, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, over);
    }
    if (change != QLatin1String("map")) xcb_map_window(c, other);
    done();
    if (change == QLatin1String("pointer sprite")) window.movePointer(place.topLeft() + QPoint(30, 30));
    QProcess compositor;
    const auto stopCompositor = qScopeGuard([&] {
      compositor.kill();
      compositor.waitForFinished();
    });
    if (change == QLatin1String("composited")) {
      compositor.start(QStringLiteral("xcompmgr"), {});
      QVERIFY(compositor.waitForStarted());
      QTest::qWait(1000);
    }

    // 20 px into the region: under the other window once it is there.
    ProbedFrames probed(QPoint(20, 20));
    SerialQueue queue(QStringLiteral("test.stream.doors"));
    CaptureStreamConfiguration configuration;
    configuration.fps = 30;
    configuration.showsCursor = true;
    configuration.sourceRect = QRectF(place.translated(second ? -1920 : 0, 0));
    CaptureStream stream(
        CaptureContentFilter::forDisplay(displayNamed(m_content, second ? QStringLiteral("M-2") : QStringLiteral("M-1"))),
        configuration);
    probed.watch(stream, queue);
    QVERIFY(startAndSettle(stream));

    std::optional<uint32_t> expected;  // none where only the picture must be new (the sprite)
    const int64_t asked = monotonicNowNs();
    int64_t changed = 0;
    if (change == QLatin1String("map")) {
      xcb_configure_window(c, other, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, over);
      xcb_map_window(c, other);
      changed = done();
      expected = 0xe0e000;
    } else if (change == QLatin1String("move onto")) {
      xcb_configure_window(c, other, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, over);
      changed = done();
      expected = 0xe0e000;
    } else if (change == QLatin1String("unmap")) {
      xcb_unmap_window(c, other);
      changed = done();
      expected = 0x102030;
    } else if (change == QLatin1String("pointer sprite")) {
      const xcb_cursor_t cursor = glyphCursor(0);
      xcb_change_window_attributes(c, other, XCB_CW_CURSOR, &cursor);
      changed = done();
    } else if (change == QLatin1String("screen resized")) {
      // xrandr resizes the screen and then complains that the output no longer fits: the root's
      // size tells whether it did.
      const auto resize = [&](const QString& size) {
        QProcess::execute(QStringLiteral("xrandr"), {QStringLiteral("--fb"), size});
        QTest::qWait(300);
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, screen->root), nullptr), &std::free);
        return geometry ? QStringLiteral("%1x%2").arg(geometry->width).arg(geometry->height) : QString();
      };
      QCOMPARE(resize(QStringLiteral("3000x1000")), QStringLiteral("3000x1000"));
      QCOMPARE(resize(QStringLiteral("3840x1080")), QStringLiteral("3840x1080"));
      changed = window.paint(0xc02020);
      expected = 0xc02020;
    } else {
      changed = window.paint(0xc02020);
      expected = 0xc02020;
    }
    QTest::qWait(600);
    QVERIFY(stopAndWait(stream));

    const QList<ProbedFrames::Seen> seen = probed.taken();
    uint64_t before = 0;  // the picture handed on last before the change was asked for
    for (const ProbedFrames::Seen& frame : seen)
      if (frame.arrived < asked) before = frame.picture;
    int after = 0;
    bool fresh = false;
    for (const ProbedFrames::Seen& frame : seen) {
      if (frame.at < changed) continue;
      ++after;
      fresh = fresh || frame.picture != before;
      if (expected)
        QVERIFY2(frame.colour == *expected, qPrintable(QStringLiteral("%1 at a tick %2 ms after the change")
                                                          .arg(frame.colour, 6, 16, QLatin1Char('0'))
                                                          .arg((frame.at - changed) / 1e6)));
    }
    QVERIFY2(after >= 5, qPrintable(QString::number(after)));
    QVERIFY2(fresh, "no new picture after the change");
  }

  void badTargetsFailTheStartWithoutLeavingAThread() {
    SerialQueue queue(QStringLiteral("test.stream.bad"));
    queue.sync([] {});
    const int before = threadCount();
    CaptureStreamConfiguration configuration;
    ShareableWindow missing;
    missing.windowID = 0x1ffffff0u;
    struct Case {
      CaptureContentFilter filter;
      std::optional<QRectF> region;
      QString expected;
    };
    const QList<Case> cases = {
        {CaptureContentFilter::forWindow(missing), std::nullopt, QStringLiteral("window 536870896 does not exist")},
        {CaptureContentFilter::forDisplay(displayNamed(m_content, QStringLiteral("M-1"))), QRectF(2500, 100, 640, 360),
         QStringLiteral("lies outside display")},
    };
    for (const Case& test : cases) {
      FrameLog log;
      configuration.sourceRect = test.region;
      CaptureStream stream(test.filter, configuration);
      const QString error = startInto(stream, queue, log);
      QVERIFY2(error.contains(test.expected), qPrintable(error));
      QVERIFY(!stream.isRunning());
      QTRY_COMPARE(threadCount(), before);
      QCOMPARE(log.count(), 0);
    }

    // A stop asked for while the doomed start is under way is answered once, after the start.
    CaptureStream stream(CaptureContentFilter::forWindow(missing), configuration);
    stream.addStreamOutput(&queue, [](const CaptureFrame&) {});
    QStringList answers;
    stream.startCapture([&](const QString& error) { answers << QStringLiteral("start: ") + error; });
    stream.stopCapture([&](const QString& error) { answers << QStringLiteral("stop: ") + error; });
    QTRY_COMPARE(answers.size(), 2);
    QVERIFY(answers[0].startsWith(QStringLiteral("start: window")));
    QVERIFY(answers[1].startsWith(QStringLiteral("stop: the stream")));  // did not start, or no longer runs
    QTest::qWait(100);
    QCOMPARE(answers.size(), 2);
  }

 private:
  ShareableContent m_content;
};

QUILLORA_TEST_MAIN(CaptureStreamSessionTest)
#include "test_capture_stream_session.moc"
