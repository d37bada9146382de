#include "platform/testing/test_registry.h"

#include "annotation_canvas_harness.h"
#include "markup/annotation_tool_shortcut.h"
#include "markup/rectangle_object.h"

#include <QTest>

class TestAnnotationCanvasKeys : public QObject {
  Q_OBJECT

 private slots:
  void copyPastesTwiceOnOneSpotAndDuplicateCascades() {
    AnnotationCanvasHarness h({400, 300}, 2);
    auto rect = std::make_shared<RectangleObject>(QRectF(10, 10, 20, 20), MarkupStrokeStyle{});
    h.document.add(rect);
    QVERIFY(h.key(Qt::Key_C, Qt::ControlModifier));
    QVERIFY(h.key(Qt::Key_V, Qt::ControlModifier));
    QVERIFY(h.key(Qt::Key_V, Qt::ControlModifier));
    QCOMPARE(h.document.objects().size(), 3);
    // 12 points on screen at zoom 2.
    QCOMPARE(h.document.objects().at(1)->bounds(), QRectF(16, 16, 20, 20));
    QCOMPARE(h.document.objects().at(2)->bounds(), QRectF(16, 16, 20, 20));
    QCOMPARE(h.documentChanged, 2);

    QVERIFY(h.key(Qt::Key_D, Qt::ControlModifier));
    QVERIFY(h.key(Qt::Key_D, Qt::ControlModifier));
    QCOMPARE(h.document.objects().at(3)->bounds().topLeft(), QPointF(22, 22));
    QCOMPARE(h.document.objects().at(4)->bounds().topLeft(), QPointF(28, 28));

    // Ctrl+Shift+V is not the canvas's: it travels on.
    QVERIFY(!h.key(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier));
    QCOMPARE(h.document.objects().size(), 5);
  }

  void deleteRemovesTheSelectionAndAlwaysReports() {
    AnnotationCanvasHarness h;
    const qsizetype steps = h.document.undoStack().size();
    QVERIFY(h.key(Qt::Key_Delete));
    QCOMPARE(h.documentChanged, 1);
    QCOMPARE(h.document.undoStack().size(), steps);
    h.document.add(std::make_shared<RectangleObject>(QRectF(10, 10, 20, 20), MarkupStrokeStyle{}));
    QVERIFY(h.key(Qt::Key_Backspace));
    QVERIFY(h.document.objects().isEmpty());
    QCOMPARE(h.documentChanged, 2);
    // Escape and arrows are not the canvas's.
    QVERIFY(!h.key(Qt::Key_Escape));
    QVERIFY(!h.key(Qt::Key_Left));
  }

  void commandKeysWaitWhileTextIsTyped() {
    AnnotationCanvasHarness h;
    h.document.add(std::make_shared<RectangleObject>(QRectF(10, 10, 20, 20), MarkupStrokeStyle{}));
    h.canvas.beginTextEditing(nullptr, {100, 100});
    QKeyEvent duplicate(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier);
    QVERIFY(!h.canvas.handleCommandShortcut(&duplicate));
    QCOMPARE(h.document.objects().size(), 1);
  }

  void lettersMapToTools_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("tool");
    QTest::newRow("O") << "O" << int(AnnotationTool::ellipse);
    QTest::newRow("b") << "b" << int(AnnotationTool::pixelate);
    QTest::newRow("n") << "n" << int(AnnotationTool::counter);
    QTest::newRow("f") << "f" << int(AnnotationTool::freehand);
    QTest::newRow("h") << "h" << int(AnnotationTool::highlighter);
    QTest::newRow("x") << "x" << -1;
    QTest::newRow("two letters") << "ab" << -1;
    QTest::newRow("empty") << "" << -1;
  }
  void lettersMapToTools() {
    QFETCH(QString, key);
    QFETCH(int, tool);
    const auto found = AnnotationToolShortcut::toolForKey(key);
    QCOMPARE(found ? int(*found) : -1, tool);
  }

  void helpTextsCarryTheLetter() {
    QCOMPARE(AnnotationToolShortcut::helpText(QStringLiteral("Arrow"), AnnotationTool::arrow),
             QStringLiteral("Arrow (A)"));
    QCOMPARE(AnnotationToolShortcut::helpText(QStringLiteral("Draw"), AnnotationTool::freehand),
             QStringLiteral("Draw (D)"));
  }
};

QUILLORA_TEST_MAIN(TestAnnotationCanvasKeys)
#include "test_annotation_canvas_keys.moc"
