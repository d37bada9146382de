#include "platform/testing/test_registry.h"
#include "platform/foundation/scheduler.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"
#include "fixtures/magnifier_settings_rig.h"
#include "tools/magnifier/toolkit_magnifier_overlay_controller.h"
#include "tools/magnifier/toolkit_magnifier_screens.h"
#include "tools/magnifier/toolkit_magnifier_state.h"
#include "tools/magnifier/views/toolkit_magnifier_overlay_window.h"
#include "tools/magnifier/views/toolkit_magnifier_overlay_window_manager.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QElapsedTimer>
#include <QTest>

#include <memory>

namespace {

// Another window under the lens: vertical stripes of `stripe` pixels, red and white, or all
// white; counts the presses it receives.
class MagnifierPatternWindow : public QRasterWindow {
 public:
  explicit MagnifierPatternWindow(int stripe) : m_stripe(stripe) {
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    setGeometry(0, 0, 1920, 1080);
  }
  int presses = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(0, 0), size()), Qt::white);
    if (m_stripe <= 0) return;
    for (int x = 0; x < width(); x += 2 * m_stripe) painter.fillRect(x, 0, m_stripe, height(), Qt::red);
  }
  void mousePressEvent(QMouseEvent*) override { ++presses; }

 private:
  int m_stripe;
};

// A playing video, as far as the lens can tell: the whole window changes colour 30 times a second.
class MagnifierVideoWindow : public QRasterWindow {
 public:
  MagnifierVideoWindow() {
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    setGeometry(0, 0, 1920, 1080);
    m_clock.start();
    m_frames.setInterval(33);
    QObject::connect(&m_frames, &QTimer::timeout, [this] { update(); });
    m_frames.start();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const int hue = int(m_clock.elapsed() / 4 % 360);
    painter.fillRect(QRect(QPoint(0, 0), size()), QColor::fromHsv(hue, 200, 230));
    for (int x = 0; x < width(); x += 40) painter.fillRect(x + int(m_clock.elapsed() / 10 % 40), 0, 8, height(), Qt::black);
  }

 private:
  QElapsedTimer m_clock;
  QTimer m_frames;
};

// A compositing manager for the test's life, stopped by its PID.
class MagnifierCompositor {
 public:
  bool start() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xcompmgr"));
    if (program.isEmpty()) return false;
    m_process.setProgram(program);
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_process.start();
    return m_process.waitForStarted(5000);
  }
  ~MagnifierCompositor() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) m_process.kill();
    m_process.waitForFinished(2000);
  }
  // Still at work after a while: a compositing manager refused the root's windows says so and ends.
  bool keepsRunning() {
    m_process.waitForFinished(2000);
    return m_process.state() == QProcess::Running;
  }
  QString output() { return QString::fromLocal8Bit(m_process.readAllStandardError() + m_process.readAllStandardOutput()); }

 private:
  QProcess m_process;
};

// The screen as a viewer sees it (ImageMagick reads the root window).
QImage rootImage() {
  QProcess import;
  import.setStandardInputFile(QProcess::nullDevice());
  import.start(QStandardPaths::findExecutable(QStringLiteral("import")), {"-window", "root", "png:-"});
  if (!import.waitForFinished(15000)) return {};
  return QImage::fromData(import.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

// Lengths of the runs of equal red in a row, between `from` and `to`, leaving out the first and
// last run (cut by the range).
QList<int> redRuns(const QImage& image, int y, int from, int to) {
  QList<int> runs;
  bool red = qGreen(image.pixel(from, y)) < 128;
  int length = 0;
  for (int x = from; x < to; ++x) {
    const bool now = qGreen(image.pixel(x, y)) < 128;
    if (now == red) {
      ++length;
      continue;
    }
    runs << length;
    red = now;
    length = 1;
  }
  if (!runs.isEmpty()) runs.removeFirst();
  return runs;
}

QString shapeOf(quint32 window) {
  QProcess info;
  info.setStandardInputFile(QProcess::nullDevice());
  info.start(QStandardPaths::findExecutable(QStringLiteral("xwininfo")), {"-shape", "-id", QString::number(window)});
  info.waitForFinished(10000);
  return QString::fromLocal8Bit(info.readAllStandardOutput());
}

bool runTool(const QString& tool, const QStringList& arguments) {
  QProcess process;
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(QStandardPaths::findExecutable(tool), arguments);
  return process.waitForFinished(10000) && process.exitCode() == 0;
}

// A magnifier of its own: state over scratch settings, the real displays, grab and overlays.
struct MagnifierSession {
  MagnifierSettingsRig rig;
  std::unique_ptr<ToolkitMagnifierState> state;
  std::unique_ptr<ToolkitMagnifierOverlayController> controller;
  int frames = 0;

  MagnifierSession() {
    state = std::make_unique<ToolkitMagnifierState>(rig.create(), Scheduler::main());
    controller = std::make_unique<ToolkitMagnifierOverlayController>(*state, Scheduler::main());
  }
  ~MagnifierSession() {
    if (state->isEnabled()) {
      state->setEnabled(false);
      QTest::qWait(50);
    }
  }
  ToolkitMagnifierOverlayWindowManager& windows() { return controller->windowManager(); }
  quint32 displayAt(const QPointF& point) { return controller->screens().screenFor(point)->displayID; }
  ToolkitMagnifierOverlayWindow* surfaceAt(const QPointF& point) { return windows().surface(displayAt(point)); }
  // Waits for a frame with an image drawn after the moment it is called.
  bool waitForImage() {
    const QImage before = controller->lastImage();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000) {
      QTest::qWait(20);
      const QImage now = controller->lastImage();
      if (!now.isNull() && now.cacheKey() != before.cacheKey()) return true;
    }
    return false;
  }
};

}  // namespace

class ToolkitMagnifierOverlaySessionTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    QUILLORA_REQUIRE_SESSION();
  }

  void lensShowsTheWindowsBeneathMagnifiedAndLetsClicksThrough() {
    MagnifierCompositor compositor;
    if (!compositor.start()) QSKIP("xcompmgr is not installed (scripts/bootstrap installs it)");
    MagnifierPatternWindow stripes(4);
    stripes.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stripes));
    MagnifierSession m;
    m.state->setZoomLevel(2);
    m.state->setSize(224);
    QVERIFY(runTool("xdotool", {"mousemove", "600", "500"}));
    QWindow* focusBefore = QGuiApplication::focusWindow();

    m.state->setEnabled(true);
    QTRY_VERIFY(m.controller->isActive());
    QCOMPARE(m.windows().surfaceIDs().size(), 2);  // one overlay per monitor
    QTRY_COMPARE(ToolkitMagnifierOverlayWindowManager::visibleWindowNumbers().size(), 2);
    QTRY_VERIFY(m.surfaceAt(QPointF(600, 500))->isCompositing());
    QTRY_COMPARE(m.controller->currentLensCenter(), QPointF(600, 500));
    QVERIFY(m.waitForImage());
    QTest::qWait(300);  // drawn, then composited

    const QImage screen = rootImage();
    QVERIFY(!screen.isNull());
    // Through the lens centre: 8-pixel stripes, not 4 (the lens magnifies the window beneath,
    // not itself, whose outline and translucent rim would break the runs).
    const QList<int> inside = redRuns(screen, 500, 600 - 80, 600 + 80);
    QVERIFY2(inside.size() >= 10, qPrintable(QString::number(inside.size())));
    for (int run : inside) QVERIFY2(run >= 7 && run <= 9, qPrintable(QString::number(run)));
    const QList<int> outside = redRuns(screen, 500, 900, 1100);
    for (int run : outside) QCOMPARE(run, 4);

    // At rest the lens keeps grabbing (what is under it may move); frozen, its picture stays, and
    // a click anywhere forces a fresh one.
    QVERIFY(m.waitForImage());
    m.state->setFrozen(true);
    QTest::qWait(200);
    const qint64 resting = m.controller->lastImage().cacheKey();
    QTest::qWait(300);
    QCOMPARE(m.controller->lastImage().cacheKey(), resting);
    QVERIFY(runTool("xdotool", {"click", "1"}));
    QTRY_COMPARE(stripes.presses, 1);
    QTRY_VERIFY(m.controller->lastImage().cacheKey() != resting);
    for (quint32 id : m.windows().surfaceIDs()) QVERIFY(!m.windows().surface(id)->isActiveWindow());
    QCOMPARE(QGuiApplication::focusWindow(), focusBefore);
  }

  void lensStaysLiveOverAPlayingVideoWhileThePointerRests() {
    MagnifierCompositor compositor;
    if (!compositor.start()) QSKIP("xcompmgr is not installed (scripts/bootstrap installs it)");
    MagnifierVideoWindow video;
    video.show();
    QVERIFY(QTest::qWaitForWindowExposed(&video));
    MagnifierSession m;
    m.state->setZoomLevel(2);
    m.state->setSize(224);
    QVERIFY(runTool("xdotool", {"mousemove", "700", "450"}));
    m.state->setEnabled(true);
    QTRY_VERIFY(m.controller->isActive());
    QTRY_COMPARE(m.controller->currentLensCenter(), QPointF(700, 450));
    QVERIFY(m.waitForImage());
    QTest::qWait(300);

    // The pointer never moves; two pictures of the screen 2 s apart.
    const QImage first = rootImage();
    QTest::qWait(2000);
    const QImage second = rootImage();
    QVERIFY(!first.isNull() && !second.isNull());
    int changed = 0;
    for (int y = 450 - 60; y < 450 + 60; ++y)
      for (int x = 700 - 60; x < 700 + 60; ++x) changed += first.pixel(x, y) != second.pixel(x, y);
    QVERIFY2(changed > 1000, qPrintable(QString("%1 pixels changed inside the lens").arg(changed)));
    QCOMPARE(m.controller->currentLensCenter(), QPointF(700, 450));
  }

  void lensStaysOnThePointersDisplay() {
    MagnifierSession m;
    m.state->setSize(224);
    m.state->setEnabled(true);
    QTRY_VERIFY(m.controller->isActive());
    QVERIFY(runTool("xdotool", {"mousemove", "1910", "500"}));
    QTRY_COMPARE(m.controller->currentLensCenter(), QPointF(1808, 500));
    QVERIFY(runTool("xdotool", {"mousemove", "2500", "500"}));
    QTRY_COMPARE(m.controller->currentLensCenter(), QPointF(2500, 500));
    QTRY_VERIFY(!m.surfaceAt(QPointF(100, 100))->lensRect());
    QVERIFY(m.surfaceAt(QPointF(2500, 500))->lensRect());
  }

  void frozenLensStaysAndFollowsAgainWhenItsDisplayGoes() {
    MagnifierSession m;
    m.state->setEnabled(true);
    QTRY_VERIFY(m.controller->isActive());
    QVERIFY(runTool("xdotool", {"mousemove", "2500", "400"}));
    QTRY_COMPARE(m.controller->currentLensCenter(), QPointF(2500, 400));
    m.controller->updateOverlay(m.controller->lastImage());
    m.state->setFrozen(true);
    QVERIFY(m.state->trackingMode().frozen);
    QVERIFY(runTool("xdotool", {"mousemove", "300", "300"}));
    QTest::qWait(200);
    ToolkitMagnifierOverlayWindow* right = m.surfaceAt(QPointF(2500, 400));
    QCOMPARE(right->lensRect()->center(), QPointF(2500 - 1920, 400));
    QVERIFY(right->isFrozenBadgeShown());

    // The frozen lens's display goes away.
    const QList<ToolkitMagnifierScreen> real = m.controller->screens().screens();
    m.controller->screens().setSource([first = real.first()] { return QList<ToolkitMagnifierScreen>{first}; });
    QTRY_VERIFY(!m.state->trackingMode().frozen);
    QTRY_COMPARE(m.controller->currentLensCenter(), QPointF(300, 300));
    QCOMPARE(m.windows().surfaceIDs().size(), 1);
    m.controller->screens().setSource(&ToolkitMagnifierScreens::connectedScreens);
  }

  void focusModeDimsAroundTheLens() {
    MagnifierCompositor compositor;
    if (!compositor.start()) QSKIP("xcompmgr is not installed (scripts/bootstrap installs it)");
    MagnifierPatternWindow white(0);
    white.show();
    QVERIFY(QTest::qWaitForWindowExposed(&white));
    MagnifierSession m;
    m.state->setFocusModeEnabled(true);
    m.state->setDimIntensity(0.45);
    QVERIFY(runTool("xdotool", {"mousemove", "700", "500"}));
    m.state->setEnabled(true);
    QTRY_VERIFY(m.controller->isActive());
    QTRY_VERIFY(m.surfaceAt(QPointF(700, 500))->isCompositing());
    QVERIFY(m.waitForImage());
    QTest::qWait(200);
    const QImage screen = rootImage();
    const QRgb outside = screen.pixel(200, 200), inside = screen.pixel(700, 500);
    QVERIFY2(qAbs(qRed(outside) - 140) <= 4 && qAbs(qGreen(outside) - 140) <= 4, qPrintable(QString::number(outside, 16)));
    QCOMPARE(qGreen(inside), 255);
    QCOMPARE(qRed(inside), 255);
    // The other display is dimmed all over, with no lens.
    ToolkitMagnifierOverlayWindow* other = m.surfaceAt(QPointF(2500, 500));
    QVERIFY(!other->lensRect());
    QCOMPARE(other->focusCompositor().dimmingOpacity(), 0.45);
  }

  void withoutCompositingTheOverlayIsShapedAndUndimmed() {
    LogCapture log;
    MagnifierPatternWindow white(0);
    white.show();
    QVERIFY(QTest::qWaitForWindowExposed(&white));
    MagnifierSession m;
    m.state->setFocusModeEnabled(true);
    QVERIFY(runTool("xdotool", {"mousemove", "700", "500"}));
    m.state->setEnabled(true);
    QTRY_VERIFY(m.controller->isActive());
    ToolkitMagnifierOverlayWindow* overlay = m.surfaceAt(QPointF(700, 500));
    QVERIFY(!overlay->isCompositing());
    QTRY_VERIFY(overlay->isVisible());
    QVERIFY(m.waitForImage());
    QTest::qWait(200);
    const QString shape = shapeOf(overlay->windowNumber());
    // Shaped to the lens and its outline: 224 + 2 × 3 across, not the display.
    const QRegularExpressionMatch extents =
        QRegularExpression(QStringLiteral("Window shape extents:\\s+(\\d+)x(\\d+)\\+(\\d+)\\+(\\d+)")).match(shape);
    QVERIFY2(extents.hasMatch(), qPrintable(shape));
    QVERIFY2(extents.captured(1).toInt() <= 232 && extents.captured(2).toInt() <= 232, qPrintable(shape));
    QVERIFY(qAbs(extents.captured(3).toInt() - (700 - 112 - 3)) <= 2);
    const QImage screen = rootImage();
    QCOMPARE(qGreen(screen.pixel(200, 200)), 255);  // no dimming
    QCOMPARE(log.count(QStringLiteral("🔎 Magnifier: focus dimming needs a compositing manager")), 1);
    m.state->setEnabled(false);
    QTRY_VERIFY(!m.controller->isActive());
    m.state->setEnabled(true);
    QTRY_VERIFY(m.controller->isActive());
    QCOMPARE(log.count(QStringLiteral("🔎 Magnifier: focus dimming needs a compositing manager")), 1);
  }

  // A window manager without a compositor, its background set on the root as xsetroot does (no
  // pixmap named for it): where no window is, the lens shows that background, not black.
  void overABareDesktopTheLensShowsTheRootsBackground() {
    QVERIFY(runTool("xsetroot", {"-mod", "6", "5", "-fg", "#e05020", "-bg", "#2050c0"}));
    QVERIFY(runTool("xdotool", {"mousemove", "700", "500"}));
    const QImage root = rootImage();
    QVERIFY(!root.isNull());
    MagnifierSession m;
    m.state->setZoomLevel(2);
    m.state->setSize(224);
    m.state->setEnabled(true);
    QTRY_VERIFY(m.controller->isActive());
    QVERIFY(!m.surfaceAt(QPointF(700, 500))->isCompositing());
    QVERIFY(m.waitForImage());
    const QImage lens = m.controller->lastImage().convertToFormat(QImage::Format_RGB32);
    // The lens's source: the box around the pointer, a zoom's worth smaller than the lens.
    QCOMPARE(lens.size(), QSize(112, 112));
    const QImage expected = root.copy(QRect(QPoint(700 - 56, 500 - 56), lens.size()));
    int differing = 0;
    for (int y = 0; y < lens.height(); ++y)
      for (int x = 0; x < lens.width(); ++x) {
        const QRgb a = lens.pixel(x, y), b = expected.pixel(x, y);
        differing += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) > 24;
      }
    qInfo("%d of %d pixels of the lens differ from the root's", differing, lens.width() * lens.height());
    QVERIFY2(differing <= lens.width() * lens.height() / 100, qPrintable(QString::number(differing)));
    QVERIFY(runTool("xsetroot", {"-solid", "black"}));
  }

  // The lens reads that background through a window of its own; a compositing manager started
  // while the lens is open still gets every window of the root.
  void aCompositorStartsWhileTheLensShowsTheBareDesktop() {
    QVERIFY(runTool("xsetroot", {"-solid", "#2050c0"}));
    QVERIFY(runTool("xdotool", {"mousemove", "700", "500"}));
    MagnifierSession m;
    m.state->setEnabled(true);
    QTRY_VERIFY(m.controller->isActive());
    QVERIFY(m.waitForImage());
    QVERIFY(m.waitForImage());
    MagnifierCompositor compositor;
    if (!compositor.start()) QSKIP("xcompmgr is not installed (scripts/bootstrap installs it)");
    QVERIFY2(compositor.keepsRunning(), qPrintable(compositor.output()));
    QVERIFY(runTool("xsetroot", {"-solid", "black"}));
  }

  void badInput() {
    MagnifierSession m;
    m.state->setFrozen(true);  // while off
    toggleToolkitMagnifierFreeze();
    QVERIFY(!m.state->trackingMode().frozen);
    QVERIFY(m.rig.writtenKeys.isEmpty());

    // A display the server does not know: the empty darkened lens, then images once it is back.
    m.state->setEnabled(true);
    QTRY_VERIFY(m.controller->isActive());
    QVERIFY(runTool("xdotool", {"mousemove", "500", "500"}));
    QList<ToolkitMagnifierScreen> unknown = ToolkitMagnifierScreens::connectedScreens();
    for (ToolkitMagnifierScreen& screen : unknown) screen.displayID ^= 0x7f000000u;
    m.controller->screens().setSource([unknown] { return unknown; });
    m.controller->renderer().invalidateContent();
    QTest::qWait(300);
    QVERIFY(m.controller->lastImage().isNull());
    QVERIFY(m.surfaceAt(QPointF(500, 500))->lensRect());
    m.controller->screens().setSource(&ToolkitMagnifierScreens::connectedScreens);
    QTRY_VERIFY(!m.controller->lastImage().isNull());

    // On and off within one turn: hidden, input no longer watched.
    m.state->setEnabled(false);
    QTRY_VERIFY(!m.controller->isActive());
    m.state->setEnabled(true);
    m.state->setEnabled(false);
    QTest::qWait(50);
    QVERIFY(!m.controller->isActive());
    QVERIFY(!m.controller->isWatchingInput());
    QVERIFY(!m.controller->renderer().isRunning());
    QVERIFY(!ToolkitMagnifierOverlayWindowManager::isOverlayVisible());
    QVERIFY(ToolkitMagnifierOverlayWindowManager::visibleWindowNumbers().isEmpty());
    for (quint32 id : m.windows().surfaceIDs()) QVERIFY(!m.windows().surface(id)->isVisible());
  }
};

QUILLORA_TEST_MAIN(ToolkitMagnifierOverlaySessionTest)
#include "test_toolkit_magnifier_overlay_session.moc"
