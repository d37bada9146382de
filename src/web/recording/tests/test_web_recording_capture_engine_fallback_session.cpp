// The recording of a real page once its view's images keep failing: frames read from the browser
// window's own pixels (whatever window lies over it on screen), and budgeted images of a tab that
// another tab's view covers inside its window.

#include "platform/testing/test_registry.h"

#include "platform/foundation/scheduler.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/web_test_process.h"
#include "fixtures/web_recording_engine_rig.h"
#include "fixtures/web_recording_fixture.h"
#include "web/recording/capture/web_frame_budget.h"
#include "web/recording/capture/web_view_frame_grab_view.h"
#include "web/recording/capture/web_view_frame_rasterizer.h"
#include "web/recording/capture/web_view_window_frames.h"
#include "web/recording/web_recording_tab_engine.h"

#include <QDir>
#include <QPalette>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <cstdlib>

QUILLORA_WEB_TEST_PROCESS()

using namespace webrecordingtest;

namespace {

const QColor kPageColour(200, 50, 120);
const QColor kCoverColour(40, 180, 60);
const QSize kViewSize(640, 400);

bool near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 14 && std::abs(a.green() - b.green()) <= 14 && std::abs(a.blue() - b.blue()) <= 14;
}

// One frame of a movie, decoded: `pick` names the input and chooses the frame.
QImage movieFrame(const QStringList& pick) {
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("/usr/bin/ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error")} + pick +
                                                      QStringList{QStringLiteral("-frames:v"), QStringLiteral("1"),
                                                                  QStringLiteral("-f"), QStringLiteral("rawvideo"),
                                                                  QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"),
                                                                  QStringLiteral("-")});
  if (!ffmpeg.waitForFinished(30000)) return {};
  const QByteArray raw = ffmpeg.readAllStandardOutput();
  if (raw.size() != kViewSize.width() * kViewSize.height() * 3) return {};
  return QImage(reinterpret_cast<const uchar*>(raw.constData()), kViewSize.width(), kViewSize.height(),
                kViewSize.width() * 3, QImage::Format_RGB888)
      .copy();
}

QImage lastFrame(const QString& path) {
  return movieFrame({QStringLiteral("-sseof"), QStringLiteral("-0.3"), QStringLiteral("-i"), path});
}

QImage frameNumber(const QString& path, int n) {
  return movieFrame({QStringLiteral("-i"), path, QStringLiteral("-vf"), QStringLiteral("select=eq(n\\,%1)").arg(n)});
}

QWidget* solidWidget(const QColor& colour, QWidget* parent) {
  auto* widget = new QWidget(parent);
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  return widget;
}

// A real tab showing a page of one colour in a browser window of its own, and an engine that
// records it at 10 frames a second on the test's ticks.
struct FallbackRig : WebRecordingFixture {
  WebRecordingTabEngine tabEngine{*settings};
  QWidget window;
  QWidget* view = nullptr;
  ColourTabs tabs;
  EngineReports reports;
  QUuid tab;
  QString folder;

  FallbackRig() {
    folder = QDir::homePath() + QStringLiteral("/Movies");
    QDir().mkpath(folder);
    server.routeHtml(QStringLiteral("/page"),
                     page(QStringLiteral("Colour"),
                          QStringLiteral("<div style=\"position:fixed;left:0;top:0;right:0;bottom:0;background:%1\"></div>")
                              .arg(kPageColour.name())));
    tab = tabEngine.createTab();
    view = tabEngine.webView(tab);
    view->setParent(&window);
    view->setGeometry(QRect(QPoint(0, 0), kViewSize));
    window.resize(kViewSize);
    window.move(200, 150);
    window.show();
    tabs.views.insert(tab, view);
  }

  bool showsPage() {
    if (tabEngine.load(server.url(QStringLiteral("/page")), tab)) return false;
    return QTest::qWaitFor(
        [&] {
          const QImage image = WebViewFrameGrab::grab(view);
          return !image.isNull() && near(image.pixelColor(image.rect().center()), kPageColour);
        },
        30000);
  }

  std::shared_ptr<WebRecordingCaptureEngine> startedEngine() {
    auto engine = WebRecordingCaptureEngine::make();
    engine->options.fps = 10;
    engine->options.container = MobilityCoreContainer::mp4;
    engine->options.outputDirectory = QUrl::fromLocalFile(folder);
    engine->availableCapacity = [](const QUrl&) { return std::optional<qint64>(qint64(1) << 40); };
    engine->setSessionProvider(&tabs);
    engine->setDelegate(&reports);
    if (startEngine(*engine, tab, QStringLiteral("Colour"), true)) return nullptr;
    return engine;
  }

  // Five failed images in a row switch the engine to its fallback.
  void failFiveTimes(WebRecordingCaptureEngine& engine) {
    tabs.failures = 5;
    for (int i = 0; i < 5; ++i) tick(engine);
  }

  static void tick(WebRecordingCaptureEngine& engine) {
    engine.captureTick();
    // A frame of the 10 fps recording: each tick's picture has a slot of the frame grid to itself.
    QTest::qWait(100);
    engine.captureQueue().waitForIdle(2000);
  }

  QString stoppedMovie(WebRecordingCaptureEngine& engine) {
    stopEngine(engine);
    if (!QTest::qWaitFor([&] { return reports.finalised.size() == 1; }, 30000)) return {};
    return reports.finalised.first().success ? reports.finalised.first().url.toLocalFile() : QString();
  }
};

const QString kSwitchLine = QStringLiteral(
    "⚠️ WebRecordingCaptureEngine: 5 consecutive snapshot failures — switching to layer-render fallback for this recording");

}  // namespace

class TestWebRecordingCaptureEngineFallbackSession : public QObject {
  Q_OBJECT
 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void fallbackReadsThePageFromTheBrowserWindow() {
    FallbackRig rig;
    QVERIFY(rig.showsPage());
    LogCapture log;
    auto engine = rig.startedEngine();
    QVERIFY(engine);
    rig.failFiveTimes(*engine);
    QVERIFY(engine->usesLayerRenderFallback());
    QCOMPARE(engine->totalFramesIn(), qint64(0));

    // Another application's window over the browser window hides nothing of the page's pixels.
    QWidget over;
    over.setAutoFillBackground(true);
    QPalette palette = over.palette();
    palette.setColor(QPalette::Window, kCoverColour);
    over.setPalette(palette);
    over.setGeometry(rig.window.geometry().adjusted(-20, -20, 20, 20));
    over.show();
    QVERIFY(QTest::qWaitForWindowExposed(&over));

    // The frames themselves: the page's colour, opaque, scaled to the frame's size.
    const auto placement = WebViewFrameGrab::windowPlacement(rig.view);
    QVERIFY(placement && !placement->covered);
    // Read where the engine reads, off the interface thread, which repaints what the first read's
    // redirect of the windows exposed.
    WebViewWindowFrames reads;
    SerialQueue queue(QStringLiteral("test.fallback.reads"));
    auto readOnQueue = [&] {
      PixelBuffer read;
      std::atomic<bool> done{false};
      queue.async([&] {
        read = reads.read(*placement, 320, 200, nullptr);
        done = true;
      });
      [&] { QTRY_VERIFY_WITH_TIMEOUT(done.load(), 5000); }();
      return read;
    };
    PixelBuffer frame;
    QTRY_VERIFY((frame = readOnQueue(), !frame.isNull() &&
                                            WebViewFrameRasterizer::frameImage(frame).pixel(160, 100) == kPageColour.rgba()));
    const QImage image = WebViewFrameRasterizer::frameImage(frame);
    QCOMPARE(image.size(), QSize(320, 200));
    for (const QPoint& at : {QPoint(0, 0), QPoint(160, 100), QPoint(319, 199)})
      QCOMPARE(image.pixel(at), kPageColour.rgba());

    const double grabbedBefore = WebFrameBudget::shared().totalSpentMs();
    for (int i = 0; i < 12; ++i) FallbackRig::tick(*engine);
    QVERIFY2(engine->totalFramesIn() >= 8, qPrintable(QString::number(engine->totalFramesIn())));
    QVERIFY(engine->windowFramesIn() >= engine->totalFramesIn());
    QCOMPARE(WebFrameBudget::shared().totalSpentMs(), grabbedBefore);  // nothing grabbed on the interface thread
    QCOMPARE(log.count(kSwitchLine), 1);

    const QString movie = rig.stoppedMovie(*engine);
    QVERIFY(!movie.isEmpty());
    const QImage last = lastFrame(movie);
    QVERIFY(!last.isNull());
    for (const QPoint& at : {QPoint(320, 200), QPoint(20, 20), QPoint(620, 380)})
      QVERIFY2(near(last.pixelColor(at), kPageColour), qPrintable(last.pixelColor(at).name()));
  }

  // Another tab's view over the recorded one (as the recording window keeps a recorded tab live
  // under the active tab): the window's pixels show the other tab, so the recorded view is grabbed
  // within the budget; once nothing covers it, its window is read again.
  void aCoveredTabIsGrabbedWithinTheBudget() {
    FallbackRig rig;
    QVERIFY(rig.showsPage());
    QWidget* otherTab = solidWidget(kCoverColour, &rig.window);
    otherTab->setGeometry(rig.view->geometry());
    otherTab->show();
    otherTab->raise();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    const auto placement = WebViewFrameGrab::windowPlacement(rig.view);
    QVERIFY(placement && placement->covered);
    QCOMPARE(placement->rect, QRect(QPoint(0, 0), kViewSize));

    auto engine = rig.startedEngine();
    QVERIFY(engine);
    rig.failFiveTimes(*engine);
    QVERIFY(engine->usesLayerRenderFallback());
    const double grabbedBefore = WebFrameBudget::shared().totalSpentMs();
    for (int i = 0; i < 8; ++i) FallbackRig::tick(*engine);
    QVERIFY2(engine->totalFramesIn() >= 6, qPrintable(QString::number(engine->totalFramesIn())));
    QCOMPARE(engine->windowFramesIn(), qint64(0));
    QVERIFY(WebFrameBudget::shared().totalSpentMs() > grabbedBefore);

    otherTab->lower();
    QTRY_VERIFY(!WebViewFrameGrab::windowPlacement(rig.view)->covered);
    const qint64 grabbedFrames = engine->totalFramesIn();
    for (int i = 0; i < 6; ++i) FallbackRig::tick(*engine);
    QVERIFY(engine->windowFramesIn() >= 4);
    QVERIFY(engine->totalFramesIn() > grabbedFrames);

    const QString movie = rig.stoppedMovie(*engine);
    QVERIFY(!movie.isEmpty());
    // A frame grabbed while covered and the last one, read from the window: both the page.
    for (const QImage& frame : {frameNumber(movie, 2), lastFrame(movie)}) {
      QVERIFY(!frame.isNull());
      QVERIFY2(near(frame.pixelColor(320, 200), kPageColour), qPrintable(frame.pixelColor(320, 200).name()));
    }
  }
};

QUILLORA_TEST_MAIN(TestWebRecordingCaptureEngineFallbackSession)
#include "test_web_recording_capture_engine_fallback_session.moc"
