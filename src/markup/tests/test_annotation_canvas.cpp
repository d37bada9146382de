#include "platform/testing/test_registry.h"

#include "annotation_canvas_harness.h"
#include "markup/annotation_canvas_geometry.h"
#include "markup/arrow_object.h"
#include "markup/counter_object.h"
#include "markup/pixelate_object.h"
#include "markup/rectangle_object.h"
#include "markup/text_object.h"

#include <QImage>
#include <QTest>

class TestAnnotationCanvas : public QObject {
  Q_OBJECT

 private slots:
  void arrowNeedsMoreThanFivePointsOnScreen_data() {
    QTest::addColumn<qreal>("zoom");
    QTest::addColumn<qreal>("length");
    QTest::addColumn<int>("objects");
    QTest::newRow("5 px at 1") << 1.0 << 5.0 << 0;
    QTest::newRow("6 px at 1") << 1.0 << 6.0 << 1;
    QTest::newRow("3 image px at 2") << 2.0 << 6.0 << 1;  // 3 image units, 6 on screen
  }
  void arrowNeedsMoreThanFivePointsOnScreen() {
    QFETCH(qreal, zoom);
    QFETCH(qreal, length);
    QFETCH(int, objects);
    AnnotationCanvasHarness h({400, 300}, zoom);
    h.canvas.setCurrentTool(AnnotationTool::arrow);
    h.drag({100, 100}, {100 + length, 100});
    QCOMPARE(h.document.objects().size(), objects);
    QCOMPARE(h.objectCreated, 1);
    QCOMPARE(h.documentChanged, 1);
    QCOMPARE(h.document.undoStack().size(), objects);
    if (objects) {
      auto arrow = h.object<ArrowObject>(0);
      QVERIFY(arrow);
      QCOMPARE(arrow->start, QPointF(100, 100) / zoom);
      QCOMPARE(arrow->headLength, 15.0);
      QCOMPARE(h.document.selectedObjectID(), std::optional<ObjectID>(arrow->id()));
    }
  }

  void countersNumberOnFromTheHighestAndTipOnlyWhenClear() {
    AnnotationCanvasHarness h;
    for (int n : {1, 2, 5})
      h.document.add(std::make_shared<CounterObject>(QPointF(20 * n, 20), std::nullopt, n, 12, MarkupStrokeStyle{}));
    h.canvas.setCurrentTool(AnnotationTool::counter);
    MarkupStrokeStyle style;
    style.lineWidth = 12;
    h.canvas.setCurrentStyle(style);
    h.drag({200, 150}, {217, 150});  // shorter than 12 + 6
    auto counter = h.object<CounterObject>(3);
    QVERIFY(counter);
    QCOMPARE(counter->number, 6);
    QCOMPARE(counter->radius, 12.0);
    QVERIFY(!counter->tip);
    h.drag({300, 150}, {318, 150});  // exactly 12 + 6
    QCOMPARE(h.object<CounterObject>(4)->tip, std::optional<QPointF>(QPointF(318, 150)));

    // After every counter is gone the count starts again at 1.
    while (!h.document.objects().isEmpty()) h.document.remove(h.document.objects().first()->id());
    h.click({50, 50});
    QCOMPARE(h.object<CounterObject>(0)->number, 1);
  }

  void shiftSquaresTheRectangleAndItsPreview() {
    AnnotationCanvasHarness h;
    h.canvas.setCurrentTool(AnnotationTool::rectangle);
    h.mouse(QEvent::MouseButtonPress, {50, 50}, Qt::ShiftModifier);
    h.mouse(QEvent::MouseMove, {80, 40}, Qt::ShiftModifier);
    QVERIFY(h.canvas.squareLock());
    QCOMPARE(h.canvas.constrainedEnd({50, 50}, {80, 40}), QPointF(80, 20));
    h.mouse(QEvent::MouseButtonRelease, {80, 40}, Qt::ShiftModifier);
    QCOMPARE(h.object<RectangleObject>(0)->rect, QRectF(50, 20, 30, 30));
  }

  void cornerHandleResizesTheSelectedShapeWithOneUndoStep() {
    AnnotationCanvasHarness h;
    auto rect = std::make_shared<RectangleObject>(QRectF(50, 50, 100, 50), MarkupStrokeStyle{});
    h.document.add(rect);
    const qsizetype steps = h.document.undoStack().size();
    // The rectangle tool is still active: a press on the handle resizes instead of drawing.
    h.canvas.setCurrentTool(AnnotationTool::rectangle);
    h.drag({44, 44}, {139, 44});
    QCOMPARE(h.document.objects().size(), 1);
    QCOMPARE(rect->rect, QRectF(145, 50, 10, 50));
    QCOMPARE(h.document.undoStack().size(), steps + 1);
    QCOMPARE(h.objectCreated, 0);

    // The pure rule, both past the minimum and turned inside out.
    using namespace AnnotationCanvasGeometry;
    RectangleObject r(QRectF(0, 0, 100, 50), MarkupStrokeStyle{});
    resizeObject(r, ResizeHandle::topLeft, resizeOrigin(r), {0, 0}, {95, 0});
    QCOMPARE(r.rect, QRectF(95, 0, 10, 50));
    RectangleObject r2(QRectF(0, 0, 100, 50), MarkupStrokeStyle{});
    resizeObject(r2, ResizeHandle::topLeft, resizeOrigin(r2), {0, 0}, {150, 0});
    QCOMPARE(r2.rect, QRectF(150, 0, -50, 50));
  }

  void selectMovesAndRecordsOneStepEvenWithoutMoving() {
    AnnotationCanvasHarness h;
    auto rect = std::make_shared<RectangleObject>(QRectF(50, 50, 100, 50), MarkupStrokeStyle{});
    h.document.add(rect);
    h.document.clearSelection();
    const qsizetype steps = h.document.undoStack().size();
    h.click({100, 50});
    QCOMPARE(h.document.undoStack().size(), steps + 1);
    QCOMPARE(rect->rect, QRectF(50, 50, 100, 50));
    h.drag({100, 50}, {120, 70}, Qt::ShiftModifier);  // Shift never constrains a move
    QCOMPARE(h.document.objects().first()->bounds().topLeft(), QPointF(70, 70));
    h.click({350, 250});
    QVERIFY(!h.document.selectedObjectID());
    QCOMPARE(h.objectCreated, 0);
  }

  void counterButtonsStepTheNumberAndRefuseBelowOne() {
    AnnotationCanvasHarness h;
    auto counter = std::make_shared<CounterObject>(QPointF(200, 100), std::nullopt, 1, 12, MarkupStrokeStyle{});
    h.document.add(counter);
    const qsizetype steps = h.document.undoStack().size();
    const auto centreOf = [&](CounterControl control) {
      return AnnotationCanvasGeometry::counterButtonRect(*counter, control, 1).center();
    };
    h.click(centreOf(CounterControl::decrement));
    QCOMPARE(counter->number, 1);
    QCOMPARE(h.document.undoStack().size(), steps);
    QCOMPARE(h.documentChanged, 0);
    h.click(centreOf(CounterControl::increment));
    h.click(centreOf(CounterControl::increment));
    QCOMPARE(counter->number, 3);
    h.click(centreOf(CounterControl::decrement));
    QCOMPARE(counter->number, 2);
    QCOMPARE(h.document.undoStack().size(), steps + 3);
    h.click(centreOf(CounterControl::remove));
    QVERIFY(h.document.objects().isEmpty());
    QCOMPARE(h.documentChanged, 4);
  }

  void handleToleranceFollowsTheZoom() {
    using namespace AnnotationCanvasGeometry;
    QCOMPARE(handleTolerance(0.05), 100.0);
    QCOMPARE(handleTolerance(2), 9.0);
    QCOMPARE(handleTolerance(0.5), 20.0);
    // A short line: the start handle wins over the end.
    ArrowObject arrow({10, 10}, {12, 10}, MarkupStrokeStyle{});
    QCOMPARE(resizeHandle({11, 10}, arrow, 1), std::optional<ResizeHandle>(ResizeHandle::pathStart));
  }

  // A redaction box over a line of text 10 high: only its drawn handle grabs (a press a few
  // pixels inside its corner is for the next box), and a corner dragged past the opposite edges
  // stops there, leaving the box at least the smallest size.
  void aRedactionBoxIsGrabbedOnItsDrawnHandleAndNeverCollapses_data() {
    QTest::addColumn<qreal>("zoom");
    QTest::newRow("1×") << 1.0;
    QTest::newRow("1.5×") << 1.5;
    QTest::newRow("2×") << 2.0;
  }
  void aRedactionBoxIsGrabbedOnItsDrawnHandleAndNeverCollapses() {
    using namespace AnnotationCanvasGeometry;
    QFETCH(qreal, zoom);
    PixelateObject box(QRectF(40, 40, 260, 10), 12, RedactionMode::pixelate);
    const qreal inside = (kHandleRadiusPoints + 1) / zoom;
    QCOMPARE(resizeHandle({40 + inside, 50 - inside}, box, zoom), std::optional<ResizeHandle>());
    QCOMPARE(resizeHandle({300 - inside, 40 + inside}, box, zoom), std::optional<ResizeHandle>());
    QCOMPARE(resizeHandle({41, 49}, box, zoom), std::optional<ResizeHandle>(ResizeHandle::bottomLeft));
    QCOMPARE(resizeHandle({39, 51}, box, zoom), std::optional<ResizeHandle>());

    const auto origin = resizeOrigin(box);
    resizeObject(box, ResizeHandle::bottomLeft, origin, {40, 50}, {440, 62});
    QCOMPARE(box.bounds(), QRectF(300 - kMinimumRedactionSize, 40, kMinimumRedactionSize, 22));
    resizeObject(box, ResizeHandle::topRight, origin, {300, 40}, {20, 30});
    QCOMPARE(box.bounds(), QRectF(40, 30, kMinimumRedactionSize, 20));
  }

  void textBoxRuleKeepsTheMinimumAndTheOppositeEdges() {
    using namespace AnnotationCanvasGeometry;
    const QRectF box(100, 100, 200, 80);
    auto small = textBoxRule(ResizeHandle::topLeft, box, {500, 500}, 12);
    QCOMPARE(QRectF(small.origin, small.size), QRectF(240, 152, 60, 28));
    auto large = textBoxRule(ResizeHandle::bottomRight, box, {-190, -70}, 48);
    QCOMPARE(QRectF(large.origin, large.size), QRectF(100, 100, 60, 60));

    // An unboxed text scales its font with the corner, never below 6.
    TextObject text(QStringLiteral("Hello"), {10, 10}, std::nullopt, 20, QString(), std::nullopt, std::nullopt,
                    std::nullopt, MarkupStrokeStyle{});
    const auto origin = resizeOrigin(text);
    resizeObject(text, ResizeHandle::bottomRight, origin, {0, 0}, {0, origin.bounds.height()});
    QCOMPARE(text.fontSize, 40.0);
    QCOMPARE(text.origin, QPointF(10, 10));
  }

  void paintsOnlyTheImageWithoutADocument() {
    AnnotationCanvas canvas;
    QImage source(100, 80, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::blue);
    canvas.setSourceImage(source);
    canvas.setZoomScale(2);
    canvas.resize(220, 160);
    const QImage shot = canvas.grab().toImage();
    QCOMPARE(QColor(shot.pixel(150, 100)), QColor(Qt::blue));
    QVERIFY(qAbs(qRed(shot.pixel(210, 150)) - 31) <= 1);  // the gray of 0.12 beyond the image
  }

  // A file's density tag (96 dpi reads as 1.333 pixels per point) never moves the picture: one
  // image pixel is one canvas unit times the zoom, where the objects are drawn too.
  void drawsThePictureInImagePixelsWhateverItsDensity_data() {
    QTest::addColumn<qreal>("zoom");
    QTest::newRow("100 %") << 1.0;
    QTest::newRow("50 %") << 0.5;
  }
  void drawsThePictureInImagePixelsWhateverItsDensity() {
    QFETCH(qreal, zoom);
    QImage source(400, 300, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::white);
    source.setDevicePixelRatio(96.0 / 72.0);
    AnnotationCanvasHarness h({400, 300}, zoom);
    h.document.setSourceImage(source);
    h.canvas.setSourceImage(source);
    h.canvas.resize((QSizeF(400, 300) * zoom).toSize());
    const QImage shot = h.canvas.grab().toImage();
    // The picture reaches the canvas's far corner, not three quarters of the way.
    QCOMPARE(QColor(shot.pixel(int(390 * zoom), int(290 * zoom))), QColor(Qt::white));
  }
};

QUILLORA_TEST_MAIN(TestAnnotationCanvas)
#include "test_annotation_canvas.moc"
