// The lens on a real X display with xdotool as the user's hand: what it samples, when it
// refreshes, how it drags and which clicks it lets through, and the window it holds still.
#include "platform/testing/test_registry.h"

#include "guide/magnifier/mini_magnifier_layout.h"
#include "guide/magnifier/mini_magnifier_session.h"
#include "guide/magnifier/views/mini_magnifier_host.h"
#include "guide/magnifier/views/mini_magnifier_lens_surface.h"
#include "guide/magnifier/views/mini_magnifier_render_bridge.h"
#include "platform/capture/capture_exclusion_registry.h"
#include "platform/testing/test_environment.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"

#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace {

void lensXdotool(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral("/usr/bin/xdotool"), arguments);
  if (!process.waitForFinished(10000)) process.kill();
}

// Press, move in steps with the event loop running, release.
void lensDrag(QPoint from, const QList<QPoint>& steps) {
  lensXdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"});
  QTest::qWait(150);
  QPoint at = from;
  for (const QPoint& step : steps) {
    at += step;
    lensXdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
    QTest::qWait(80);
  }
  lensXdotool({"mouseup", "1"});
  QTest::qWait(150);
}

void lensClick(QPoint at) {
  lensXdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
  QTest::qWait(200);
}

// Vertical stripes 4 pixels wide, each its own colour.
class LensStripes : public QWidget {
 public:
  int presses = 0;
  explicit LensStripes(QSize size) { setFixedSize(size); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    for (int x = 0; x < width(); x += 4)
      painter.fillRect(QRect(x, 0, 4, height()), QColor((x * 37 / 4) % 256, (x * 91 / 4) % 256, 120 + (x / 4) % 100));
  }
  void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// A frameless window registered with its own mover, holding a lens host over `content`.
struct LensRig {
  MiniMagnifierSession session;
  QuilloraBorderlessWindowMovementController mover{[] { return false; }, CaptureExclusionRegistry::shared()};
  QWidget window;
  MiniMagnifierHost* host = nullptr;

  LensRig(QWidget* content, QSize size) {
    window.setWindowFlag(Qt::FramelessWindowHint);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    host = new MiniMagnifierHost(session, content);
    layout->addWidget(host);
    window.resize(size);
    window.move(200, 150);
    mover.registerWindow(&window, true);
  }
  bool show() {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return false;
    QTest::qWait(300);
    return true;
  }
  QPoint lensCenterGlobal() const {
    return host->mapToGlobal(session.resolvedCenter(host->bridge().containerSize()).toPoint());
  }
};

}  // namespace

class MiniMagnifierLensSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  // The pixel at the lens centre is the content pixel under it, enlarged.
  void samplesTheContentUnderTheLens() {
    auto* stripes = new LensStripes(QSize(600, 400));
    LensRig rig(stripes, QSize(600, 400));
    QVERIFY(rig.show());
    rig.session.setMagnification(2);
    rig.session.setOn(true);
    QTRY_VERIFY(rig.host->bridge().sample().has_value());
    const QPoint center = rig.session.resolvedCenter(rig.host->bridge().containerSize()).toPoint();
    QTRY_VERIFY(rig.host->lens()->isVisible());
    QTest::qWait(200);
    const QImage lens = rig.host->lens()->grab().toImage();
    const QImage content = stripes->grab().toImage();
    // The lens centre sits on a stripe's first column, where smoothing blends in its neighbour:
    // one content pixel to the right (two lens pixels) is well inside the stripe.
    const QPoint inLens = center - rig.host->lens()->pos() + QPoint(2, 0);
    QCOMPARE(QColor(lens.pixel(inLens)).rgb(), QColor(content.pixel(center + QPoint(1, 0))).rgb());
    QCOMPARE(rig.host->bridge().lastSourceRect().size(), QSize(112, 112));  // 224 / 2
  }

  void sourceSquares_data() {
    QTest::addColumn<QSize>("area");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("lens");
    QTest::addColumn<int>("side");
    QTest::newRow("zoom 2.5, lens 110") << QSize(300, 200) << 2.5 << 110 << 44;
    QTest::newRow("zoom 5, lens 40: never below 12") << QSize(300, 130) << 5.0 << 40 << 12;
  }
  void sourceSquares() {
    QFETCH(QSize, area);
    QFETCH(double, zoom);
    QFETCH(int, lens);
    QFETCH(int, side);
    LensRig rig(new LensStripes(area), area);
    QVERIFY(rig.show());
    rig.session.setMagnification(zoom);
    rig.session.setOn(true);
    QTRY_VERIFY(rig.host->bridge().captureCount() > 0);
    QCOMPARE(int(MiniMagnifierLayout(rig.host->bridge().containerSize(), 224).lensDiameter), lens);
    QCOMPARE(rig.host->bridge().lastSourceRect().size(), QSize(side, side));
  }

  // A wheel scroll refreshes at once, long before a (slowed) tick; two requests make one capture.
  void scrollsRefreshAndRequestsMerge() {
    auto* scroll = new QScrollArea;
    scroll->setWidget(new LensStripes(QSize(560, 3000)));
    LensRig rig(scroll, QSize(600, 400));
    QVERIFY(rig.show());
    rig.session.setOn(true);
    QTRY_VERIFY(rig.host->bridge().captureCount() > 0);
    QVERIFY(rig.host->bridge().scrollObserversAttached());
    rig.host->bridge().refreshTimer()->setInterval(60000);
    QTest::qWait(200);
    const int before = rig.host->bridge().captureCount();
    const QPoint over = scroll->mapToGlobal(QPoint(20, 20));
    lensXdotool({"mousemove", QString::number(over.x()), QString::number(over.y()), "click", "5"});
    QTRY_VERIFY_WITH_TIMEOUT(rig.host->bridge().captureCount() > before, 2000);
    QVERIFY(scroll->verticalScrollBar()->value() > 0);

    const int merged = rig.host->bridge().captureCount();
    rig.host->bridge().scheduleCapture();
    rig.host->bridge().scheduleCapture();
    QTest::qWait(100);
    QCOMPARE(rig.host->bridge().captureCount(), merged + 1);

    // Off and on again: observers go and come back.
    rig.session.setOn(false);
    QVERIFY(!rig.host->bridge().scrollObserversAttached());
    rig.session.setOn(true);
    QVERIFY(rig.host->bridge().scrollObserversAttached());
  }

  // Dragged past the right edge the lens stops 1 point in, and comes back with the pointer from
  // the grab point.
  void dragStopsAtTheEdgeAndComesBack() {
    LensRig rig(new LensStripes(QSize(600, 400)), QSize(600, 400));
    QVERIFY(rig.show());
    rig.session.setOn(true);
    QTRY_VERIFY(rig.host->lens()->isVisible());
    const QPoint grab = rig.lensCenterGlobal();
    const QPointF start = rig.session.center();
    const double r = MiniMagnifierLayout(rig.host->bridge().containerSize(), rig.session.lensDiameter()).lensDiameter / 2;
    lensDrag(grab, {QPoint(200, 0), QPoint(400, 0), QPoint(-500, 0)});
    QCOMPARE(rig.session.center().x(), start.x() + 100);
    QVERIFY(rig.session.userHasMovedLens());
    lensDrag(rig.lensCenterGlobal(), {QPoint(900, 0)});
    QCOMPARE(rig.session.center().x(), 600 - 1 - r);
    QCOMPARE(rig.session.center().y(), start.y());
  }

  // A click in the lens's square outside its circle reaches the content; a slider click changes
  // the zoom and leaves the lens where it is.
  void clicksOutsideTheCircleAndOnTheBar() {
    auto* stripes = new LensStripes(QSize(600, 400));
    LensRig rig(stripes, QSize(600, 400));
    QVERIFY(rig.show());
    rig.session.setOn(true);
    QTRY_VERIFY(rig.host->lens()->isVisible());
    const MiniMagnifierAssemblyGeometry assembly = rig.host->lens()->assembly();
    const QPointF corner = assembly.frame.topLeft() + assembly.lens.topLeft() + QPointF(4, 4);
    lensClick(rig.host->mapToGlobal(corner.toPoint()));
    QCOMPARE(stripes->presses, 1);

    const QPointF center = rig.session.center();
    QSlider* zoom = rig.host->lens()->zoomSlider();
    const double before = rig.session.magnification();
    lensClick(zoom->mapToGlobal(QPoint(zoom->width() - 4, zoom->height() / 2)));
    QVERIFY(rig.session.magnification() != before);
    QCOMPARE(rig.session.center(), center);
    QCOMPARE(stripes->presses, 1);
  }

  // With the lens on, a background drag leaves the window where it is; with it off, it moves.
  void lensHoldsTheWindowStill() {
    auto* stripes = new LensStripes(QSize(600, 400));
    LensRig rig(stripes, QSize(600, 400));
    QVERIFY(rig.show());
    rig.session.setOn(true);
    QTRY_VERIFY(rig.host->lens()->isVisible());
    const QPoint background = rig.window.mapToGlobal(QPoint(20, 20));
    const QPoint start = rig.window.pos();
    lensDrag(background, {QPoint(10, 0), QPoint(30, 0)});
    QCOMPARE(rig.window.pos(), start);
    rig.session.setOn(false);
    lensDrag(background, {QPoint(10, 0), QPoint(30, 0)});
    QTRY_VERIFY(rig.window.pos() != start);
    // Closing the window with the lens on clears the mark.
    rig.session.setOn(true);
    QVERIFY(QuilloraBorderlessWindowMovementController::isMovementSuppressed(&rig.window));
    rig.window.close();
    QVERIFY(!QuilloraBorderlessWindowMovementController::isMovementSuppressed(&rig.window));
  }
};

QUILLORA_TEST_MAIN(MiniMagnifierLensSessionTest)
#include "test_mini_magnifier_lens_session.moc"
