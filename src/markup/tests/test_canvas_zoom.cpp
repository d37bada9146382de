#include "platform/testing/test_registry.h"

#include "markup/canvas_zoom.h"
#include "markup/views/zoomable_scroll_container.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using Action = CanvasScrollGesture::Action;
Q_DECLARE_METATYPE(Action)

namespace {

// A container whose owner follows every request, as the editor does.
struct ZoomHarness {
  ZoomableScrollContainer container;
  QWidget* content = new QWidget;
  QSizeF base;
  double scale = 1;

  explicit ZoomHarness(QSizeF imageSize, QSize view = {400, 300}) : base(imageSize) {
    container.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    container.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    container.resize(view);
    content->resize((base * scale).toSize());
    container.setContent(content);
    QObject::connect(&container, &ZoomableScrollContainer::zoomRequested, [this](double s) {
      scale = s;
      container.setZoom(scale, base * scale);
    });
    container.show();
  }
  void wheel(QPointF at, QPoint angle, QPoint pixel = {}, Qt::KeyboardModifiers mods = Qt::NoModifier,
             Qt::ScrollPhase phase = Qt::NoScrollPhase) {
    QWheelEvent event(at, container.viewport()->mapToGlobal(at), pixel, angle, Qt::NoButton, mods, phase, false);
    QCoreApplication::sendEvent(container.viewport(), &event);
  }
  // The content point (in content units) under a viewport point.
  QPointF contentPointAt(QPointF p) const { return (p - container.contentOffset()) / scale; }
};

}  // namespace

class CanvasZoomTest : public QObject {
  Q_OBJECT

 private slots:
  void scrollEventsBecomeZoomPanOrNothing_data() {
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<bool>("momentum");
    QTest::addColumn<bool>("precise");
    QTest::addColumn<Action>("expected");
    QTest::newRow("plain pans") << 3.0 << -4.0 << false << false << true << Action::pan(3, -4);
    QTest::newRow("momentum pans") << 0.0 << 9.0 << false << true << true << Action::pan(0, 9);
    QTest::newRow("ctrl momentum") << 0.0 << 10.0 << true << true << true << Action::ignore();
    QTest::newRow("ctrl sideways") << 8.0 << 10.0 << true << false << true << Action::ignore();
    QTest::newRow("ctrl tiny") << 0.0 << 0.4 << true << false << true << Action::ignore();
    QTest::newRow("ctrl precise 10") << 0.0 << 10.0 << true << false << true << Action::zoom(std::exp(0.12));
    QTest::newRow("ctrl one line") << 0.0 << 1.0 << true << false << false << Action::zoom(std::exp(0.045));
    QTest::newRow("ctrl capped") << 0.0 << -100.0 << true << false << true << Action::zoom(std::exp(-0.288));
  }
  void scrollEventsBecomeZoomPanOrNothing() {
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(bool, ctrl);
    QFETCH(bool, momentum);
    QFETCH(bool, precise);
    QFETCH(Action, expected);
    const Action action = CanvasScrollGesture::action(dx, dy, ctrl, momentum, precise);
    QCOMPARE(int(action.kind), int(expected.kind));
    QCOMPARE(action.dx, expected.dx);
    QCOMPARE(action.dy, expected.dy);
    QVERIFY(std::abs(action.factor - expected.factor) < 1e-9);
  }

  void factorsAndOffsets() {
    QVERIFY(std::abs(*ScrollZoomBehavior::zoomFactor(0, 10, true) - 1.1275) < 1e-4);
    QVERIFY(std::abs(*ScrollZoomBehavior::zoomFactor(0, 1, false) - 1.0460) < 1e-4);
    QCOMPARE(CanvasZoom::zoomedOffset({-50, -20}, {100, 100}, 1, 2), QPointF(-200, -140));
    QCOMPARE(CanvasZoom::zoomedOffset({-50, -20}, {100, 100}, 0, 2), QPointF(-50, -20));
    QCOMPARE(CanvasZoom::clampedOffset({10, -900}, {200, 1000}, {400, 300}), QPointF(100, -700));
    QCOMPARE(CanvasZoom::clamp(7, 0.1, 4), 4.0);
  }

  void ctrlWheelZoomsAboutThePointerWithinLimits() {
    ZoomHarness h({1000, 800});
    const QPointF pointer(130, 170);
    const QPointF before = h.contentPointAt(pointer);
    for (int i = 0; i < 3; ++i) h.wheel(pointer, {0, 120}, {}, Qt::ControlModifier);
    QVERIFY(h.scale > 1.1);
    const QPointF after = h.contentPointAt(pointer);
    QVERIFY2(QLineF(before, after).length() * h.scale <= 1.0, qPrintable(QString("%1,%2").arg(after.x()).arg(after.y())));

    for (int i = 0; i < 80; ++i) h.wheel(pointer, {0, 120 * 24}, {}, Qt::ControlModifier);
    QCOMPARE(h.scale, 4.0);
    QSignalSpy spy(&h.container, &ZoomableScrollContainer::zoomRequested);
    h.wheel(pointer, {0, 120}, {}, Qt::ControlModifier);
    QCOMPARE(spy.size(), 0);  // asking for 4 again is no change
    for (int i = 0; i < 80; ++i) h.wheel(pointer, {0, -120 * 24}, {}, Qt::ControlModifier);
    QCOMPARE(h.scale, 0.1);
    // Ctrl with momentum does nothing at all.
    h.wheel(pointer, {0, 0}, {0, 30}, Qt::ControlModifier, Qt::ScrollMomentum);
    QCOMPARE(h.scale, 0.1);
  }

  void smallContentStaysCentredAndPanningStopsAtTheEdges() {
    ZoomHarness h({200, 100});
    QCOMPARE(h.container.contentOffset(), QPointF(100, 100));
    h.container.resize(600, 500);
    QCOMPARE(h.container.contentOffset(), QPointF(200, 200));
    h.wheel({10, 10}, {0, 0}, {50, 50});
    QCOMPARE(h.container.contentOffset(), QPointF(200, 200));

    h.container.resize(400, 300);
    h.scale = 4;
    h.container.setZoom(4, h.base * 4);  // 800 × 400: larger on both axes
    // Lines pan 20 px each; the content never leaves its edges.
    h.wheel({10, 10}, {-120 * 100, -120 * 100});
    QCOMPARE(h.container.contentOffset(), QPointF(400 - 800, 300 - 400));
    h.wheel({10, 10}, {0, 120});
    QCOMPARE(h.container.contentOffset(), QPointF(-400, -80));
    h.wheel({10, 10}, {0, 0}, {5000, 5000}, Qt::NoModifier, Qt::ScrollMomentum);
    QCOMPARE(h.container.contentOffset(), QPointF(0, 0));
  }
};

QUILLORA_TEST_MAIN(CanvasZoomTest)
#include "test_canvas_zoom.moc"
