#include "platform/testing/test_registry.h"
#include "markup/annotation_renderer.h"
#include "ui/theme/theme_symbol.h"

#include "markup/tests/markup_test_support.h"
#include "markup/views/add_custom_crop_ratio_sheet.h"
#include "markup/views/crop_area_view.h"
#include "markup/views/crop_editor_view.h"
#include "markup/views/crop_toolbar.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

Q_DECLARE_METATYPE(CropEditorModel::Result)

namespace {

struct EditorHarness {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  TestScheduler scheduler;
  std::unique_ptr<CropEditorView> view;

  explicit EditorHarness(QSize image = {1200, 800}, std::optional<QRectF> crop = std::nullopt,
                         std::optional<QSizeF> output = std::nullopt, bool canTransform = true) {
    view = std::make_unique<CropEditorView>(MarkupTestSupport::noiseImage(image.width(), image.height()), crop, output,
                                            canTransform, *defaults, scheduler);
  }
  CropEditorModel& model() { return view->model(); }
  void key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(view.get(), &press);
  }
  void typeInto(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->setText(text);
    QTest::keyClick(field, Qt::Key_Return);
  }
};

}  // namespace

class CropEditorTest : public QObject {
  Q_OBJECT

 private slots:
  // A crop dragged to fractional edges is written at the size the toolbar shows: 797 × 797, not
  // the 798 × 798 its edges widened to whole pixels would make.
  void theWrittenCropHasTheSizeShown() {
    EditorHarness h({1000, 1000});
    h.model().setCropRect(QRectF(10.4, 20.6, 797.3, 797.4));
    QCOMPARE(h.model().outputWidthDraft(), QStringLiteral("797"));
    QCOMPARE(h.model().outputHeightDraft(), QStringLiteral("797"));
    const CropEditorModel::Result result = h.model().result();
    QVERIFY(result.cropRect);
    const std::optional<QImage> written =
        AnnotationRenderer::render(h.model().displayImage(), {}, result.cropRect);
    QVERIFY(written);
    QCOMPARE(written->size(), QSize(797, 797));
    // At the far edge the size still fits the picture.
    h.model().setCropRect(QRectF(0.5, 0.5, 999.5, 999.5));
    const std::optional<QImage> whole = AnnotationRenderer::render(h.model().displayImage(), {}, h.model().result().cropRect);
    QVERIFY(whole);
    QVERIFY(whole->width() <= 1000 && whole->height() <= 1000);
  }

  // The output lock shows a drawn padlock, locked and open, never a character a font may lack.
  void theOutputLockShowsASymbol() {
    EditorHarness h({1000, 800});
    h.model().setResizeOutputEnabled(true);
    auto* lock = h.view->findChild<QToolButton*>(QStringLiteral("outputAspectLock"));
    QVERIFY(lock);
    QVERIFY(ThemeSymbol::exists(QStringLiteral("lock.fill")) && ThemeSymbol::exists(QStringLiteral("lock")));
    for (int turn = 0; turn < 2; ++turn) {
      QVERIFY(lock->text().isEmpty());
      const QImage icon = lock->icon().pixmap(QSize(14, 14)).toImage();
      int inked = 0;
      for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) inked += qAlpha(icon.pixel(x, y)) > 128;
      QVERIFY2(inked > 10, qPrintable(QString::number(inked)));
      lock->click();
    }
  }

  void presetKeysRecordHistoryThatUndoAndRedoReplay() {
    EditorHarness h({1000, 500});
    const QRectF whole(0, 0, 1000, 500);
    h.key(Qt::Key_3, Qt::NoModifier, "3");
    QCOMPARE(h.model().preset(), CropPreset::square);
    QCOMPARE(h.model().cropRect(), QRectF(250, 0, 500, 500));
    QCOMPARE(h.defaults->stringOr("annotationLastCropPreset", {}), QString("square"));
    QCOMPARE(h.model().undoStack().size(), 1);
    h.key(Qt::Key_3, Qt::NoModifier, "3");  // the current preset again records nothing
    QCOMPARE(h.model().undoStack().size(), 1);

    h.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(h.model().cropRect(), whole);
    QCOMPARE(h.model().preset(), CropPreset::freeform);
    h.scheduler.runPending();
    h.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    h.scheduler.runPending();
    QCOMPARE(h.model().cropRect(), QRectF(250, 0, 500, 500));
    QCOMPARE(h.model().preset(), CropPreset::square);
    QCOMPARE(h.model().undoStack().size(), 1);
    QVERIFY(h.model().redoStack().isEmpty());
  }

  void rCyclesThroughThePresets() {
    EditorHarness h;
    h.model().setPreset(CropPreset::ratio16x9);
    h.key(Qt::Key_R, Qt::NoModifier, "r");
    QCOMPARE(h.model().preset(), CropPreset::freeform);
    h.key(Qt::Key_R, Qt::ShiftModifier, "R");
    QCOMPARE(h.model().preset(), CropPreset::ratio16x9);
    // A tall crop under 16 : 9 keeps its width and its centre.
    EditorHarness tall({1000, 1000}, QRectF(300, 0, 400, 1000));
    tall.model().setPreset(CropPreset::ratio16x9);
    QCOMPARE(tall.model().cropRect(), QRectF(300, 387.5, 400, 225));
  }

  void rotateAndFlipTurnTheRectangleWithTheImage() {
    EditorHarness h({1200, 800}, QRectF(100, 50, 300, 200));
    const QImage original = h.model().displayImage();
    h.model().setPreset(CropPreset::square);
    QVERIFY(!h.model().undoStack().isEmpty());
    h.model().setCropRect({100, 50, 300, 200});
    h.view->toolbar()->rotateButton()->click();
    QCOMPARE(h.model().imageSize(), QSizeF(800, 1200));
    QCOMPARE(h.model().cropRect(), QRectF(50, 800, 200, 300));
    QVERIFY(h.model().undoStack().isEmpty());
    QVERIFY(h.model().didTransformImage());
    for (int i = 0; i < 3; ++i) h.model().rotateCounterClockwise();
    QCOMPARE(h.model().displayImage(), original);

    EditorHarness flip({1200, 800}, QRectF(100, 50, 300, 200));
    flip.view->toolbar()->flipButton()->click();
    QCOMPARE(flip.model().cropRect(), QRectF(800, 50, 300, 200));
    flip.model().flipHorizontal();
    QCOMPARE(flip.model().displayImage(), original);
    QSignalSpy committed(flip.view.get(), &CropEditorView::committed);
    flip.view->commit();
    QVERIFY(committed.first().first().value<CropEditorModel::Result>().image.has_value());

    EditorHarness locked({1200, 800}, std::nullopt, std::nullopt, false);
    QVERIFY(!locked.view->toolbar()->rotateButton()->isEnabled());
    QCOMPARE(locked.view->toolbar()->flipButton()->toolTip(), QString("Flip is disabled while annotations are present"));
  }

  void untouchedCommitReportsNothing() {
    EditorHarness h;
    QSignalSpy committed(h.view.get(), &CropEditorView::committed);
    QVERIFY(h.view->revertButton()->isHidden());
    h.key(Qt::Key_Return);
    QCOMPARE(committed.size(), 1);
    const auto result = committed.first().first().value<CropEditorModel::Result>();
    QVERIFY(!result.image && !result.cropRect && !result.outputSize);
    QSignalSpy cancelled(h.view.get(), &CropEditorView::cancelled);
    h.key(Qt::Key_Escape);
    QCOMPARE(cancelled.size(), 1);
  }

  void toolbarSizeFieldsFollowTheRatio() {
    EditorHarness h({1200, 800});
    CropToolbar* bar = h.view->toolbar();
    h.model().setPreset(CropPreset::square);
    h.typeInto(bar->widthField(), "300");
    QCOMPARE(h.model().cropRect().size(), QSizeF(300, 300));
    QCOMPARE(bar->heightField()->text(), QString("300"));

    EditorHarness wide({2000, 1200}, QRectF(0, 0, 100, 100));
    wide.view->toolbar()->selectPreset(CropPreset::ratio16x9);
    wide.typeInto(wide.view->toolbar()->widthField(), "1000");
    QCOMPARE(wide.model().cropRect().size(), QSizeF(1000, 563));
    for (const char* bad : {"99999999999999999999", "-5", "letters"}) {
      wide.typeInto(wide.view->toolbar()->widthField(), bad);
      QVERIFY(wide.model().cropRect().width() >= 10);
      QVERIFY(wide.model().cropRect().right() <= 2000);
    }
  }

  void customRatiosAreStoredOnceAndListedInTheMenu() {
    EditorHarness h;
    CropToolbar* bar = h.view->toolbar();
    bar->rebuildMenu();
    const auto texts = [&] {
      bar->rebuildMenu();
      QStringList list;
      for (QAction* a : bar->presetMenu()->actions()) list << a->text();
      return list;
    };
    QVERIFY(!texts().contains("Custom"));
    AddCustomCropRatioSheet* sheet = bar->showAddCustom();
    QVERIFY(!sheet->addButton()->isEnabled());
    sheet->widthField()->setText("16");
    sheet->heightField()->setText("9");
    QVERIFY(sheet->addButton()->isEnabled());
    sheet->addButton()->click();
    bar->addCustomRatio({16, 9});
    QCOMPARE(h.defaults->stringOr("annotationCustomCropRatios", {}), QString(R"([{"width":16,"height":9}])"));
    QCOMPARE(h.model().selectedCustom(), CustomCropRatio({16, 9}));
    QCOMPARE(bar->presetButton()->text(), QString("16 : 9"));
    QVERIFY(texts().contains("Custom"));
    QVERIFY(texts().contains("Remove 16 : 9"));
    bar->removeCustomRatio({16, 9});
    QVERIFY(!h.model().selectedCustom());
    QCOMPARE(bar->presetButton()->text(), QString("Freeform"));

    h.defaults->set("annotationCustomCropRatios", QString("{}"));
    EditorHarness garbage;
    garbage.defaults->set("annotationCustomCropRatios", QString("garbage"));
    CropToolbar fresh(*garbage.defaults);
    fresh.rebuildMenu();
    for (QAction* a : fresh.presetMenu()->actions()) QVERIFY(a->text() != "Custom");
  }

  void outputSizeKeepsTheCropRatioWhenLocked() {
    EditorHarness h({2000, 1000}, QRectF(0, 0, 1600, 900));
    QVERIFY(h.view->outputWidthField()->isHidden());
    h.view->resizeOutputCheckBox()->setChecked(true);
    QCOMPARE(h.model().outputWidthDraft(), QString("1600"));
    h.view->show();
    h.typeInto(h.view->outputWidthField(), "800");
    QCOMPARE(h.view->outputHeightField()->text(), QString("450"));
    h.typeInto(h.view->outputWidthField(), "0");
    QCOMPARE(h.model().outputWidthDraft(), QString("1"));
    QCOMPARE(h.model().outputHeightDraft(), QString("1"));
    QCOMPARE(h.model().resolvedOutputSize(), QSize(1, 1));
    // While resizing is on, the crop no longer changes the drafts.
    h.model().setCropRect({0, 0, 500, 500});
    QCOMPARE(h.model().outputWidthDraft(), QString("1"));
    h.model().setOutputAspectLocked(false);
    h.model().setOutputDrafts("-5", "letters");
    h.model().normalizeOutputDrafts(CropEditorModel::OutputField::width);
    QCOMPARE(h.model().outputWidthDraft(), QString("1"));
    QCOMPARE(h.model().outputHeightDraft(), QString("500"));
  }

  void zoomFitsTheCanvasAndNeverFallsBelowATenth() {
    EditorHarness h({2000, 1000});
    h.model().fitZoom({1024, 700});
    QCOMPARE(h.model().zoomScale(), 0.5);
    QCOMPARE(h.view->zoomLabel()->text(), QString("50%"));
    QCOMPARE(h.view->cropArea()->size(), QSize(1000, 500));
    h.model().fitZoom({20, 20});
    QCOMPARE(h.model().zoomScale(), 0.1);
    EditorHarness small({100, 100});
    small.model().fitZoom({1024, 700});
    QCOMPARE(small.model().zoomScale(), 1.0);
  }
};

QUILLORA_TEST_MAIN(CropEditorTest)
#include "test_crop_editor.moc"
