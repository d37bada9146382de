#include "platform/testing/test_registry.h"

#include "markup/annotation_document.h"
#include "markup/arrow_object.h"
#include "markup/counter_object.h"
#include "markup/text_object.h"
#include "markup/views/screenshot_markup_editor_view.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QTransform>

namespace {

struct EditorHarness {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  TestScheduler scheduler;
  QList<QImage> saved;
  QList<QImage> copies;
  std::unique_ptr<ScreenshotMarkupEditorView> editor;

  explicit EditorHarness(QSize imageSize = {400, 300}, QColor fill = Qt::white) {
    QImage image(imageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    open(image);
  }
  void open(const QImage& image) {
    ScreenshotMarkupEditorView::Host host;
    host.onSave = [this](const QImage& i) { saved.append(i); };
    host.onSaveCopy = [this](const QImage& i) { copies.append(i); };
    editor = std::make_unique<ScreenshotMarkupEditorView>(image, QColor(Qt::blue), host, *defaults, scheduler);
  }
};

}  // namespace

class TestScreenshotMarkupEditor : public QObject {
  Q_OBJECT

 private slots:
  void firstUseDefaultsAndWidthsPerTool() {
    EditorHarness h;
    ScreenshotMarkupEditorView& e = *h.editor;
    QCOMPARE(e.state().currentTool, AnnotationTool::arrow);
    QCOMPARE(e.state().currentColor, AnnotationColor::red());
    QCOMPARE(e.state().lineWidth, 3.0);
    QCOMPARE(e.textFontSize(), 48.0);
    QVERIFY(e.state().textStrokeEnabled);
    QVERIFY(!e.state().textFillEnabled && !e.state().textOutlineEnabled && !e.state().filled);
    QCOMPARE(e.state().redactionMode, RedactionMode::pixelate);
    QCOMPARE(e.state().strokePattern, StrokePattern::solid);

    e.setLineWidth(7);
    e.setCurrentTool(AnnotationTool::text);
    QCOMPARE(h.defaults->doubleValue(QStringLiteral("annotationShapeWidth")), std::optional<double>(7));
    QCOMPARE(e.state().lineWidth, 48.0);
    QCOMPARE(e.toolbar()->state().lineWidth, 48.0);
    e.setCurrentTool(AnnotationTool::arrow);
    QCOMPARE(e.state().lineWidth, 7.0);
    QCOMPARE(h.defaults->stringValue(QStringLiteral("annotationLastTool")), std::optional<QString>("arrow"));

    // The next editor starts where this one left off.
    h.open(QImage(10, 10, QImage::Format_ARGB32));
    QCOMPARE(h.editor->state().lineWidth, 7.0);
  }

  void zoomStepsAndFit() {
    EditorHarness h({3000, 2000});
    ScreenshotMarkupEditorView& e = *h.editor;
    e.fitZoom({1020, 520});
    QCOMPARE(e.zoomScale(), 0.25);
    e.fitZoom({1020, 520 + 2000});
    QCOMPARE(e.zoomScale(), 1.0 / 3);
    EditorHarness small({200, 100});
    small.editor->fitZoom({1020, 520});
    QCOMPARE(small.editor->zoomScale(), 1.0);

    const QList<double> steps{1.25, 1.5625, 1.953125, 2.44140625, 3.0517578125, 3.814697265625};
    for (double expected : steps) {
      small.editor->zoomIn();
      QCOMPARE(small.editor->zoomScale(), expected);
    }
    QCOMPARE(small.editor->zoomLabel()->text(), QStringLiteral("381%"));
    small.editor->zoomIn();
    QCOMPARE(small.editor->zoomScale(), 4.0);
    QCOMPARE(small.editor->zoomLabel()->text(), QStringLiteral("400%"));
    for (int i = 0; i < 30; ++i) small.editor->zoomOut();
    QCOMPARE(small.editor->zoomScale(), 0.1);
  }

  void styleChangesReachTheSelection() {
    EditorHarness h;
    ScreenshotMarkupEditorView& e = *h.editor;
    AnnotationDocument& document = e.document();
    auto arrow = std::make_shared<ArrowObject>(QPointF(10, 10), QPointF(100, 100), MarkupStrokeStyle{});
    document.add(arrow);
    e.setCurrentColor(AnnotationColor::blue());
    QCOMPARE(arrow->style().color, AnnotationColor::blue());
    QCOMPARE(h.defaults->stringValue(QStringLiteral("annotationLastColor")), std::optional<QString>("blue"));

    AnnotationToolbarState dashed = e.state();
    dashed.strokePattern = StrokePattern::dashed;
    e.applyState(dashed);
    auto counter = std::make_shared<CounterObject>(QPointF(50, 50), std::nullopt, 1, 20, MarkupStrokeStyle{});
    document.add(counter);
    e.setCurrentColor(AnnotationColor::green());
    QCOMPARE(counter->style().color, AnnotationColor::green());
    QCOMPARE(counter->style().pattern, StrokePattern::solid);
    QCOMPARE(counter->style().opacity, 1.0);
    QCOMPARE(arrow->style().color, AnnotationColor::blue());  // no longer selected
  }

  void saveCommitsTheOpenTextFirst() {
    EditorHarness h;
    ScreenshotMarkupEditorView& e = *h.editor;
    e.canvas()->beginTextEditing(nullptr, {20, 20});
    QVERIFY(e.isEditingText());
    QTest::keyClicks(e.canvas()->textEditor(), QStringLiteral("Hi"));
    e.save();
    QVERIFY(!e.canvas()->textEditor());
    QVERIFY(!e.isEditingText());
    QVERIFY(h.saved.isEmpty());  // a later turn renders
    h.scheduler.runPending();
    QTRY_COMPARE(h.saved.size(), 1);
    QCOMPARE(e.document().objects().size(), 1);
    const QImage& image = h.saved.first();
    QCOMPARE(image.size(), QSize(400, 300));
    bool red = false;
    for (int y = 20; y < 90 && !red; ++y)
      for (int x = 20; x < 120 && !red; ++x) red = qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 80;
    QVERIFY(red);
  }

  void escapeCommitsThenChoosesSelectThenClears() {
    EditorHarness h;
    ScreenshotMarkupEditorView& e = *h.editor;
    e.canvas()->beginTextEditing(nullptr, {20, 20});
    QTest::keyClicks(e.canvas()->textEditor(), QStringLiteral("Note"));
    e.handleEscape();
    QVERIFY(!e.isEditingText());
    QCOMPARE(e.state().currentTool, AnnotationTool::arrow);
    QCOMPARE(e.document().objects().size(), 1);
    QVERIFY(e.document().selectedObjectID());
    e.handleEscape();
    QCOMPARE(e.state().currentTool, AnnotationTool::select);
    QVERIFY(!e.document().selectedObjectID());
    e.document().select(e.document().objects().first()->id());
    e.handleEscape();
    QVERIFY(!e.document().selectedObjectID());
    e.handleEscape();  // nothing left to do
    QCOMPARE(e.state().currentTool, AnnotationTool::select);
  }

  void undoAfterRotateBringsBackPictureSizeAndCrop() {
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    image.setPixelColor(0, 0, Qt::black);
    EditorHarness h;
    h.open(image);
    ScreenshotMarkupEditorView& e = *h.editor;
    e.applyCrop(std::nullopt, QRectF(10, 10, 100, 100), std::nullopt);
    const QImage turned = image.transformed(QTransform().rotate(90));
    e.applyCrop(turned, std::nullopt, std::nullopt);
    QCOMPARE(e.sourceImage().size(), QSize(300, 400));
    e.undo();  // the crop step of the rotation
    QCOMPARE(e.document().imageSize(), QSizeF(300, 400));
    QCOMPARE(e.sourceImage().size(), QSize(300, 400));
    e.undo();  // the rotation itself
    QCOMPARE(e.document().imageSize(), QSizeF(400, 300));
    QCOMPARE(e.sourceImage().size(), QSize(400, 300));
    QCOMPARE(e.document().cropRect(), std::optional<QRectF>(QRectF(10, 10, 100, 100)));
    QCOMPARE(e.renderImage()->size(), QSize(100, 100));
    e.redo();
    e.redo();
    QCOMPARE(e.sourceImage().size(), QSize(300, 400));
    QCOMPARE(e.renderImage()->size(), QSize(300, 400));
  }

  void keptOutputSizeScalesTheSavedImage() {
    EditorHarness h;
    ScreenshotMarkupEditorView& e = *h.editor;
    e.applyCrop(std::nullopt, QRectF(0, 0, 200, 100), QSize(100, 50));
    QCOMPARE(e.renderImage()->size(), QSize(100, 50));
    e.saveCopy();
    h.scheduler.runPending();
    QTRY_COMPARE(h.copies.size(), 1);
    QCOMPARE(h.copies.first().size(), QSize(100, 50));
  }

  void copyPutsTheImageOnTheClipboardAndStaysOpen() {
    EditorHarness h({120, 80}, Qt::green);
    QGuiApplication::clipboard()->clear();
    h.editor->copy();
    h.scheduler.runPending();
    const QImage copied = QGuiApplication::clipboard()->image();
    QCOMPARE(copied.size(), QSize(120, 80));
    QCOMPARE(copied.pixelColor(60, 40), QColor(Qt::green));
    QVERIFY(h.saved.isEmpty() && h.copies.isEmpty());
  }
};

QUILLORA_TEST_MAIN(TestScreenshotMarkupEditor)
#include "test_screenshot_markup_editor.moc"
