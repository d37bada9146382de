#include "platform/testing/test_registry.h"

#include "annotation_canvas_harness.h"
#include "markup/arrow_object.h"
#include "markup/text_object.h"
#include "markup/views/annotation_canvas_view.h"

#include <QInputMethodEvent>
#include <QTest>

class TestAnnotationTextEditing : public QObject {
  Q_OBJECT

 private slots:
  void newBoxTakesTheDefaultSizeAndGrowsWithItsText() {
    AnnotationCanvasHarness h({1000, 600});
    h.canvas.setCurrentTool(AnnotationTool::text);
    h.click({100, 80});
    AnnotationTextEditor* editor = h.canvas.textEditor();
    QVERIFY(editor);
    QCOMPARE(h.editingStarted, 1);
    QCOMPARE(h.objectCreated, 0);
    QCOMPARE(h.documentChanged, 0);
    QCOMPARE(editor->boxSize(), QSizeF(220, 60));
    QCOMPARE(editor->geometry(), QRect(100, 80, 220, 60));

    QTest::keyClicks(editor, QStringLiteral("Hi"));
    const qreal narrow = editor->boxSize().width();
    QVERIFY2(narrow >= 60 && narrow < 220, qPrintable(QString::number(narrow)));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("there"));
    QVERIFY(editor->boxSize().height() > 60);  // Return is a line break, one more line
    QVERIFY(h.canvas.textEditor());

    // A long line grows to the canvas edge less 12, then wraps.
    QTest::keyClicks(editor, QString(60, QLatin1Char('w')));
    QCOMPARE(editor->boxSize().width(), 1000 - 100 - 12.0);
  }

  void escapeCommitsOneTextAndTheBridgeAsksForSelect() {
    AnnotationDocument document({400, 300});
    AnnotationClipboard clipboard;
    AnnotationCanvasView bridge;
    bridge.document = &document;
    bridge.currentTool = AnnotationTool::text;
    int switched = 0;
    int ended = 0;
    bridge.onSwitchToSelect = [&] { ++switched; };
    bridge.onTextEditingEnded = [&] { ++ended; };
    std::unique_ptr<AnnotationCanvas> canvas(bridge.makeCanvas());
    canvas->setAnnotationClipboard(&clipboard);
    canvas->resize(400, 300);

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(40, 40), QPointF(40, 40), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(40, 40), QPointF(40, 40), Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(canvas.get(), &press);
    QCoreApplication::sendEvent(canvas.get(), &release);
    QVERIFY(canvas->textEditor());
    QCOMPARE(switched, 0);
    QTest::keyClicks(canvas->textEditor(), QStringLiteral("Hi"));
    QTest::keyClick(canvas->textEditor(), Qt::Key_Escape);
    QVERIFY(!canvas->textEditor());
    QCOMPARE(document.objects().size(), 1);
    auto text = std::dynamic_pointer_cast<TextObject>(document.objects().first());
    QVERIFY(text);
    QCOMPARE(text->text, QStringLiteral("Hi"));
    QCOMPARE(text->origin, QPointF(40, 40));
    QCOMPARE(text->fontSize, 48.0);
    QCOMPARE(switched, 1);
    QCOMPARE(ended, 1);
  }

  void reEditingRecordsAStepOnlyWhenSomethingChanged() {
    AnnotationCanvasHarness h;
    h.canvas.setCurrentTool(AnnotationTool::text);
    h.click({50, 50});
    QTest::keyClicks(h.canvas.textEditor(), QStringLiteral("Note"));
    h.canvas.commitTextEditing();
    auto text = h.object<TextObject>(0);
    QVERIFY(text);
    h.canvas.setCurrentTool(AnnotationTool::select);
    const qsizetype steps = h.document.undoStack().size();
    const QPointF inside = text->bounds().center();
    h.mouse(QEvent::MouseButtonPress, inside);
    h.mouse(QEvent::MouseButtonRelease, inside);
    h.mouse(QEvent::MouseButtonDblClick, inside);
    h.mouse(QEvent::MouseButtonRelease, inside);
    AnnotationTextEditor* editor = h.canvas.textEditor();
    QVERIFY(editor);
    QCOMPARE(editor->textCursor().selectedText(), QStringLiteral("Note"));  // typing replaces it all
    const qsizetype afterPress = h.document.undoStack().size();  // the select press records one
    QCOMPARE(afterPress, steps + 1);
    h.canvas.commitTextEditing();
    QCOMPARE(h.document.undoStack().size(), afterPress);
    QCOMPARE(h.document.objects().size(), 1);

    h.canvas.beginTextEditing(text, text->origin);
    QTest::keyClick(h.canvas.textEditor(), Qt::Key_Delete);  // the whole text was selected
    h.canvas.commitTextEditing();
    QVERIFY(h.document.objects().isEmpty());
    QCOMPARE(h.document.undoStack().size(), afterPress + 1);
  }

  void escapeDuringACompositionBelongsToTheInputMethod() {
    AnnotationCanvasHarness h;
    h.canvas.setCurrentTool(AnnotationTool::text);
    h.click({40, 40});
    AnnotationTextEditor* editor = h.canvas.textEditor();
    QInputMethodEvent compose(QStringLiteral("ka"), {});
    QCoreApplication::sendEvent(editor, &compose);
    QVERIFY(editor->hasPreedit());
    QTest::keyClick(editor, Qt::Key_Escape);
    QCOMPARE(h.canvas.textEditor(), editor);
    QInputMethodEvent done;
    done.setCommitString(QStringLiteral("か"));
    QCoreApplication::sendEvent(editor, &done);
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(!h.canvas.textEditor());
    QCOMPARE(std::dynamic_pointer_cast<TextObject>(h.document.objects().value(0))->text, QStringLiteral("か"));
  }

  void zoomScalesTheBoxButNotItsImageSize() {
    AnnotationCanvasHarness h({1000, 600});
    h.canvas.setCurrentTool(AnnotationTool::text);
    h.click({100, 80});
    AnnotationTextEditor* editor = h.canvas.textEditor();
    h.canvas.setZoomScale(0.05);
    QCOMPARE(editor->zoomScale(), 0.05);
    QCOMPARE(editor->geometry().topLeft(), QPoint(10, 8));  // frames use at least 0.1
    QCOMPARE(editor->displayFont().pointSizeF(), 2.4);       // the font uses the zoom itself
  }

  void bridgeCommitsOncePerTriggerAndKeepsItsDocument() {
    AnnotationDocument document({400, 300});
    AnnotationDocument other({400, 300});
    AnnotationCanvasView bridge;
    bridge.document = &document;
    bridge.currentTool = AnnotationTool::text;
    std::unique_ptr<AnnotationCanvas> canvas(bridge.makeCanvas());
    canvas->resize(400, 300);
    canvas->beginTextEditing(nullptr, {10, 10});
    QTest::keyClicks(canvas->textEditor(), QStringLiteral("One"));
    bridge.document = &other;
    bridge.updateCanvas();  // same trigger: nothing committed
    QVERIFY(canvas->textEditor());
    QCOMPARE(canvas->document(), &document);
    bridge.commitEditingTrigger += 1;
    bridge.updateCanvas();
    QVERIFY(!canvas->textEditor());
    QCOMPARE(document.objects().size(), 1);
    canvas->beginTextEditing(nullptr, {10, 100});
    bridge.updateCanvas();
    QVERIFY(canvas->textEditor());

    // Arrow stays chosen after drawing.
    int switched = 0;
    bridge.onSwitchToSelect = [&] { ++switched; };
    bridge.currentTool = AnnotationTool::arrow;
    bridge.updateCanvas();
    canvas->commitTextEditing();
    QCOMPARE(switched, 0);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 50), QPointF(50, 50), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(90, 90), QPointF(90, 90), Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(canvas.get(), &press);
    QCoreApplication::sendEvent(canvas.get(), &release);
    QVERIFY(std::dynamic_pointer_cast<ArrowObject>(document.objects().last()));
    QCOMPARE(switched, 0);
  }
};

QUILLORA_TEST_MAIN(TestAnnotationTextEditing)
#include "test_annotation_text_editing.moc"
