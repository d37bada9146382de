#include "platform/testing/test_registry.h"
#include "markup/arrow_object.h"
#include "markup/counter_object.h"
#include "markup/ellipse_object.h"
#include "markup/freehand_object.h"
#include "markup/line_object.h"
#include "markup/pixelate_object.h"
#include "markup/rectangle_object.h"
#include "markup/text_object.h"
#include "markup_test_support.h"
#include "recording/overlays/region_outline_path.h"

#include <QTest>

#include <cmath>
#include <typeinfo>

using namespace MarkupTestSupport;

namespace {

MarkupStrokeStyle styleOf(qreal width, bool filled = false, StrokePattern pattern = StrokePattern::solid) {
  MarkupStrokeStyle style;
  style.lineWidth = width;
  style.filled = filled;
  style.pattern = pattern;
  return style;
}

bool near(QPointF a, QPointF b) { return QLineF(a, b).length() < 1e-6; }

}  // namespace

class ShapeObjectsTest : public QObject {
  Q_OBJECT

 private slots:
  void sharedCurveAndDistanceHelpers() {
    const QList<QPointF> points{{0, 0}, {60, 0}, {60, 60}};
    const QPainterPath path = regionOutlinePath(points);
    QCOMPARE(path.elementCount(), 7);  // a move and two cubic segments of three elements
    QVERIFY(near(path.elementAt(1), QPointF(10, 0)));           // P0 + (P1 − P0) / 6
    QVERIFY(near(path.elementAt(5), QPointF(60, 50)));          // P2 − (P2 − P1) / 6
    QCOMPARE(regionOutlinePath({}).elementCount(), 0);
    QCOMPARE(regionOutlinePath({QPointF(3, 4)}).elementCount(), 1);
    QCOMPARE(distanceFromPointToSegment(QPointF(3, 4), QPointF(0, 0), QPointF(0, 0)), 5.0);
    QCOMPARE(distanceFromPointToSegment(QPointF(5, 3), QPointF(0, 0), QPointF(10, 0)), 3.0);
    QCOMPARE(distanceFromPointToSegment(QPointF(-4, 3), QPointF(0, 0), QPointF(10, 0)), 5.0);
  }

  void arrowHeadGeometry() {
    ArrowObject arrow(QPointF(0, 0), QPointF(100, 0), styleOf(3));
    QCOMPARE(arrow.effectiveHeadLength(), 15.0);
    const auto [first, second] = arrow.barbPoints();
    const qreal x = 100 - 15 * std::cos(M_PI / 6);
    QVERIFY(near(first, QPointF(x, 7.5)) || near(first, QPointF(x, -7.5)));
    QVERIFY(near(second, QPointF(x, -first.y())));
    arrow.style().lineWidth = 8;
    QCOMPARE(arrow.effectiveHeadLength(), 24.0);

    // A curved arrow whose end sits on its control point points along start → end.
    ArrowObject curved(QPointF(0, 0), QPointF(0, 100), styleOf(3));
    curved.controlPoint = QPointF(0, 100);
    const auto [a, b] = curved.barbPoints();
    QVERIFY(qAbs(a.y() - (100 - 15 * std::cos(M_PI / 6))) < 1e-6 && qAbs(b.y() - a.y()) < 1e-6);
  }

  void lineBoundsAndHits() {
    LineObject thin(QPointF(10, 10), QPointF(50, 30), styleOf(0.5));
    QCOMPARE(thin.bounds(), QRectF(QPointF(9, 9), QPointF(51, 31)));
    ArrowObject arrow(QPointF(10, 10), QPointF(50, 30), styleOf(8));
    QCOMPARE(arrow.bounds(), QRectF(QPointF(-14, -14), QPointF(74, 54)));
    arrow.controlPoint = QPointF(100, -20);
    QCOMPARE(arrow.bounds(), QRectF(QPointF(-14, -44), QPointF(124, 54)));

    // A dot is only as large as the tolerance: the half width does not count.
    LineObject dot(QPointF(10, 10), QPointF(10, 10), styleOf(10));
    QVERIFY(dot.hitTest(QPointF(13, 10), 4));
    QVERIFY(!dot.hitTest(QPointF(15, 10), 4));

    LineObject straight(QPointF(0, 0), QPointF(100, 0), styleOf(4));
    QVERIFY(straight.hitTest(QPointF(50, 4.9), 3));
    QVERIFY(!straight.hitTest(QPointF(50, 5.1), 3));
    QVERIFY(!straight.hitTest(QPointF(110, 0), 3));

    // A curve is hit along the curve, not along its chord.
    LineObject curve(QPointF(0, 0), QPointF(100, 0), styleOf(2));
    curve.controlPoint = QPointF(50, 100);  // apex at (50, 50)
    QVERIFY(curve.hitTest(QPointF(50, 50), 2));
    QVERIFY(!curve.hitTest(QPointF(50, 0), 2));
  }

  void rectangleAndEllipseHits() {
    RectangleObject outline(QRectF(10, 10, 100, 60), styleOf(4));
    QVERIFY(outline.hitTest(QPointF(5, 40), 3));     // 5 outside the edge: 5 ≤ 2 + 3
    QVERIFY(!outline.hitTest(QPointF(4, 40), 3));
    QVERIFY(!outline.hitTest(QPointF(60, 40), 3));  // the middle is not the band
    RectangleObject filled(QRectF(10, 10, 100, 60), styleOf(4, true));
    QVERIFY(filled.hitTest(QPointF(60, 40), 0));
    // Turned inside out by a resize: the same area still answers.
    RectangleObject inverted(QRectF(110, 70, -100, -60), styleOf(4));
    QCOMPARE(inverted.bounds(), QRectF(10, 10, 100, 60));
    QVERIFY(inverted.hitTest(QPointF(10, 40), 0));
    QVERIFY(!inverted.hitTest(QPointF(60, 40), 0));
    // Thin: the shrunk rectangle is empty and only the outer test counts.
    RectangleObject thin(QRectF(0, 0, 100, 4), styleOf(4));
    QVERIFY(thin.hitTest(QPointF(50, 2), 1));

    EllipseObject ellipse(QRectF(0, 0, 100, 50), styleOf(0));
    QVERIFY(ellipse.hitTest(QPointF(100, 25), 0));
    QVERIFY(!ellipse.hitTest(QPointF(50, 25), 0));
    EllipseObject filledEllipse(QRectF(0, 0, 100, 50), styleOf(0, true));
    QVERIFY(filledEllipse.hitTest(QPointF(50, 25), 0));
    QVERIFY(!filledEllipse.hitTest(QPointF(2, 2), 0));
    EllipseObject flat(QRectF(0, 0, 100, 0), styleOf(10, true));
    QVERIFY(!flat.hitTest(QPointF(50, 0), 20));
  }

  void freehandCacheFollowsThePoints() {
    FreehandObject stroke({QPointF(10, 10), QPointF(90, 10)}, styleOf(4));
    QVERIFY(stroke.hitTest(QPointF(50, 11), 1));
    QCOMPARE(stroke.bounds(), QRectF(QPointF(6, 6), QPointF(94, 14)));
    stroke.translate(0, 50);
    QVERIFY(!stroke.hitTest(QPointF(50, 11), 1));
    QVERIFY(stroke.hitTest(QPointF(50, 60), 1));
    stroke.append(QPointF(90, 150));
    QVERIFY(stroke.hitTest(QPointF(90, 140), 1));
    stroke.setPoints({QPointF(0, 0), QPointF(0, 30)});
    QVERIFY(stroke.hitTest(QPointF(0, 15), 1));
    QVERIFY(!stroke.hitTest(QPointF(90, 140), 1));

    // One point draws nothing; two points draw a straight segment.
    const QImage lone = paint([](QPainter& p) { FreehandObject({QPointF(50, 50)}, styleOf(10)).draw(p); });
    QCOMPARE(countPixels(lone, [](QRgb pixel) { return qAlpha(pixel) > 0; }), 0);
    const QImage segment = paint([](QPainter& p) { FreehandObject({QPointF(20, 50), QPointF(180, 50)}, styleOf(6)).draw(p); });
    QVERIFY(alphaAt(segment, 100, 50) == 255 && alphaAt(segment, 100, 56) == 0);
  }

  void duplicatesCopyEveryFieldWithAFreshId() {
    const MarkupStrokeStyle style = styleOf(5, true, StrokePattern::dashed);
    QList<AnnotationObjectPtr> objects;
    auto arrow = std::make_shared<ArrowObject>(QPointF(1, 2), QPointF(30, 40), style);
    arrow->controlPoint = QPointF(9, 9);
    arrow->headLength = 21;
    auto rectangle = std::make_shared<RectangleObject>(QRectF(1, 2, 30, 40), style);
    rectangle->cornerRadius = 6;
    objects << arrow << std::make_shared<LineObject>(QPointF(1, 2), QPointF(3, 4), style) << rectangle
            << std::make_shared<EllipseObject>(QRectF(5, 6, 7, 8), style)
            << std::make_shared<FreehandObject>(QList<QPointF>{{1, 1}, {5, 9}, {20, 3}}, style)
            << std::make_shared<CounterObject>(QPointF(40, 40), QPointF(90, 40), 3, 12, style)
            << std::make_shared<PixelateObject>(QRectF(0, 0, 40, 20), 9, RedactionMode::blur)
            << std::make_shared<TextObject>(QStringLiteral("Hi"), QPointF(4, 4), QSizeF(80, 40), 18, QString(),
                                            AnnotationColor::yellow(), std::nullopt, AnnotationColor::black(), style);
    for (const AnnotationObjectPtr& object : objects) {
      const AnnotationObjectPtr copy = object->duplicate();
      QVERIFY(copy->id() != object->id());
      QVERIFY(typeid(*copy) == typeid(*object));
      QCOMPARE(copy->style(), object->style());
      QCOMPARE(copy->bounds(), object->bounds());
      copy->style().color = AnnotationColor::green();
      QVERIFY(object->style().color != AnnotationColor::green());
      copy->translate(10, 0);
      QCOMPARE(copy->bounds(), object->bounds().translated(10, 0));
    }
    const auto arrowCopy = std::dynamic_pointer_cast<ArrowObject>(arrow->duplicate());
    QCOMPARE(arrowCopy->controlPoint, arrow->controlPoint);
    QCOMPARE(arrowCopy->headLength, 21.0);
    QCOMPARE(std::dynamic_pointer_cast<RectangleObject>(rectangle->duplicate())->cornerRadius, 6.0);
  }

  void onlyLinesAndArrowShaftsTakeThePattern() {
    const auto render = [](const AnnotationObject& object) { return paint([&](QPainter& p) { object.draw(p); }); };
    // A dashed horizontal line leaves gaps along its middle; a solid one does not.
    const QImage dashedLine = render(LineObject(QPointF(10, 100), QPointF(190, 100), styleOf(4, false, StrokePattern::dashed)));
    QVERIFY(alphaAt(dashedLine, 16, 100) > 200);  // painted 10...22 (12 long, cap 2 beyond)
    QVERIFY(alphaAt(dashedLine, 27, 100) < 40);   // gap 22...30 minus the caps
    for (StrokePattern pattern : {StrokePattern::dashed, StrokePattern::dotted}) {
      QCOMPARE(render(RectangleObject(QRectF(20, 20, 150, 100), styleOf(4, false, pattern))),
               render(RectangleObject(QRectF(20, 20, 150, 100), styleOf(4))));
      QCOMPARE(render(EllipseObject(QRectF(20, 20, 150, 100), styleOf(4, false, pattern))),
               render(EllipseObject(QRectF(20, 20, 150, 100), styleOf(4))));
      QCOMPARE(render(FreehandObject({{10, 10}, {100, 150}, {190, 20}}, styleOf(4, false, pattern))),
               render(FreehandObject({{10, 10}, {100, 150}, {190, 20}}, styleOf(4))));
    }
    // The head of a dotted arrow is drawn solid: its barbs are continuous.
    ArrowObject arrow(QPointF(10, 100), QPointF(190, 100), styleOf(4, false, StrokePattern::dotted));
    const QImage image = render(arrow);
    const auto [first, second] = arrow.barbPoints();
    for (qreal s = 0; s <= 1.0; s += 0.1) {
      const QPointF onBarb = arrow.end + s * (first - arrow.end);
      QVERIFY2(alphaAt(image, qRound(onBarb.x()), qRound(onBarb.y())) > 150, qPrintable(QString::number(s)));
    }
  }

  void opacityAppliesToShapes() {
    MarkupStrokeStyle half = styleOf(10, true);
    half.opacity = 0.5;
    const QImage image = paint([&](QPainter& p) { RectangleObject(QRectF(20, 20, 50, 50), half).draw(p); });
    QVERIFY(qAbs(alphaAt(image, 40, 40) - 128) <= 2);
  }
};

QUILLORA_TEST_MAIN(ShapeObjectsTest)
#include "test_shape_objects.moc"
