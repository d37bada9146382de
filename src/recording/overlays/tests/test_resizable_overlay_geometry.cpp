#include "platform/testing/test_registry.h"

#include "recording/overlays/resizable_overlay_geometry.h"

#include <QTest>

using ResizableOverlayGeometry::Edge;
Q_DECLARE_METATYPE(std::optional<ResizableOverlayGeometry::Edge>)
Q_DECLARE_METATYPE(ResizableOverlayGeometry::Edge)

class ResizableOverlayGeometryTest : public QObject {
  Q_OBJECT

 private slots:
  void edgeBands_data() {
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<std::optional<Edge>>("edge");
    QTest::newRow("top-left corner is the left edge") << QPointF(2, 2) << std::optional<Edge>(Edge::left);
    QTest::newRow("bottom-right corner is the right edge") << QPointF(298, 198) << std::optional<Edge>(Edge::right);
    QTest::newRow("bottom band") << QPointF(150, 195) << std::optional<Edge>(Edge::bottom);
    QTest::newRow("top band") << QPointF(150, 8) << std::optional<Edge>(Edge::top);
    QTest::newRow("middle: none, the mover may move") << QPointF(150, 100) << std::optional<Edge>();
  }
  void edgeBands() {
    QFETCH(QPointF, point);
    QFETCH(std::optional<Edge>, edge);
    QCOMPARE(ResizableOverlayGeometry::edgeAt(point, QSizeF(300, 200)), edge);
  }

  void drags_data() {
    QTest::addColumn<Edge>("edge");
    QTest::addColumn<QPointF>("delta");
    QTest::addColumn<QPointF>("pointerInView");
    QTest::addColumn<QRectF>("frame");
    const QPointF middle(150, 100);
    QTest::newRow("right +500 stops at 480") << Edge::right << QPointF(500, 0) << middle << QRectF(100, 100, 480, 200);
    QTest::newRow("right -500 stops at 280") << Edge::right << QPointF(-500, 0) << middle << QRectF(100, 100, 280, 200);
    QTest::newRow("left keeps the right edge at the limit")
        << Edge::left << QPointF(-500, 0) << middle << QRectF(-80, 100, 480, 200);
    QTest::newRow("top up 30 keeps the bottom") << Edge::top << QPointF(0, -30) << middle << QRectF(100, 70, 300, 230);
    QTest::newRow("bottom down keeps the top") << Edge::bottom << QPointF(0, 500) << middle << QRectF(100, 100, 300, 360);
    QTest::newRow("left edge near the bottom drags the corner")
        << Edge::left << QPointF(-40, 30) << QPointF(2, 197) << QRectF(60, 100, 340, 230);
    QTest::newRow("right edge near the top drags the corner")
        << Edge::right << QPointF(20, -10) << QPointF(298, 3) << QRectF(100, 90, 320, 210);
  }
  void drags() {
    QFETCH(Edge, edge);
    QFETCH(QPointF, delta);
    QFETCH(QPointF, pointerInView);
    QFETCH(QRectF, frame);
    QCOMPARE(ResizableOverlayGeometry::resizedFrame(edge, QRectF(100, 100, 300, 200), delta, pointerInView, 200), frame);
  }

  void sizeLimits() {
    QCOMPARE(ResizableOverlayGeometry::clampedSize(100, 100), QSizeF(280, 180));
    QCOMPARE(ResizableOverlayGeometry::clampedSize(1000, 1000), QSizeF(480, 360));
    QCOMPARE(ResizableOverlayGeometry::clampedSize(320, 220), QSizeF(320, 220));
  }
};

QUILLORA_TEST_MAIN(ResizableOverlayGeometryTest)
#include "test_resizable_overlay_geometry.moc"
