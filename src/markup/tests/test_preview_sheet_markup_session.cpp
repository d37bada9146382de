#include "platform/testing/test_registry.h"
#include "guide_windows/views/guide_window_chrome.h"
#include "guide_windows/views/guide_window_controller.h"
#include "guide_windows/views/screenshot_preview_edit_control.h"
#include "history/log_manager.h"
#include "history/tests/fixtures/history_fixture.h"
#include "history_windows/capture_history_sheet_contents.h"
#include "history_windows/recent_capture_preview_content.h"
#include "history_windows/recent_capture_preview_sheet.h"
#include "history_windows/recent_capture_screenshot_zoom_view.h"
#include "markup/annotation_document.h"
#include "markup/views/annotation_color_controls.h"
#include "markup/views/recent_capture_preview_markup.h"
#include "markup/views/screenshot_markup_editor_view.h"
#include "markup/views/zoomable_scroll_container.h"
#include "platform/foundation/scheduler.h"

#include <QAbstractButton>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTest>
#include <QToolButton>

#include <cmath>

namespace {

// 800 × 500: a black square and black text over a gradient with no dark pixel, so both are found
// by colour wherever they are drawn; every pixel of the gradient is a colour of its own.
constexpr QRect kSquare(120, 90, 160, 120);
const QString kSecret = QStringLiteral("SECRET PASSWORD 12345");

QImage densityTaggedCapture(QRect* textBounds) {
  QImage image(800, 500, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) line[x] = qRgb(60 + x * 195 / 800, 60 + y * 195 / 500, 200 - (x + y) % 40);
  }
  QPainter painter(&image);
  painter.fillRect(kSquare, Qt::black);
  QFont font;
  font.setPixelSize(32);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QPoint(240, 380), kSecret);
  painter.end();
  *textBounds = QRect();
  for (int y = 250; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 40) *textBounds |= QRect(x, y, 1, 1);
  // What every PNG the application writes says: 96 dots per inch.
  image.setDotsPerMeterX(3780);
  image.setDotsPerMeterY(3780);
  return image;
}

// The box of the dark pixels of `image` inside `area`.
QRect darkBounds(const QImage& image, const QRect& area) {
  QRect found;
  const QRect clipped = area & image.rect();
  for (int y = clipped.top(); y <= clipped.bottom(); ++y)
    for (int x = clipped.left(); x <= clipped.right(); ++x)
      if (qGray(image.pixel(x, y)) < 40) found |= QRect(x, y, 1, 1);
  return found;
}

int distinctColours(const QImage& image, const QRect& area) {
  QSet<QRgb> colours;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) colours.insert(image.pixel(x, y) | 0xff000000u);
  return int(colours.size());
}

// The widget's rectangle in its window, cut by every ancestor: what of it can be seen.
QRect shownPart(const QWidget* widget) {
  QRect shown(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
  for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
    shown &= QRect(w->mapTo(widget->window(), QPoint(0, 0)), w->size());
  return shown;
}

bool fullyShown(const QWidget* widget) {
  return widget && widget->isVisible() && shownPart(widget) == QRect(widget->mapTo(widget->window(), QPoint(0, 0)),
                                                                       widget->size());
}

void drag(QWidget* target, QPoint from, QPoint to) {
  QTest::mousePress(target, Qt::LeftButton, {}, from);
  for (int step = 1; step <= 8; ++step) QTest::mouseMove(target, from + (to - from) * step / 8);
  QTest::mouseRelease(target, Qt::LeftButton, {}, to);
}

// The preview window of one record, as the recent-captures list opens it.
struct PreviewWindowRig {
  HistoryFixture files;
  QString shot = files.captures + "/Shot.png";
  LogManager manager{files.store, files.access(), Scheduler::main()};
  GuideWindowController* controller = nullptr;

  bool open(const QImage& image) {
    if (!image.save(shot, "PNG")) return false;
    const auto event = manager.addEvent(shot, LogManager::EventType::screenshot);
    if (!event) return false;
    CaptureHistorySheetContents::registerContents([this]() -> LogManager& { return manager; });
    controller = GuideWindowController::show(GuideWindowID::capturePreview,
                                             GuideWindowPayload{GuideWindowPayload::Case::capturePreview, *event});
    if (!controller || !QTest::qWaitForWindowExposed(controller->window())) return false;
    return QTest::qWaitFor([this] { return content() && !content()->screenshotImage().isNull(); }, 10000);
  }
  RecentCapturePreviewContent* content() const {
    return controller ? controller->window()->findChild<RecentCapturePreviewContent*>() : nullptr;
  }
  // The edit control of the title bar, clicked as the user does.
  ScreenshotMarkupEditorView* startEditing() const {
    QAbstractButton* edit = controller->chrome()->editControl();
    if (!edit) return nullptr;
    QTest::mouseClick(edit, Qt::LeftButton);
    if (!QTest::qWaitFor([this] { return editor() && editor()->canvas() && editor()->canvas()->isVisible(); }, 5000))
      return nullptr;
    QTest::qWait(50);  // the first fit follows the first layout
    return editor();
  }
  ScreenshotMarkupEditorView* editor() const {
    return controller ? controller->window()->findChild<ScreenshotMarkupEditorView*>() : nullptr;
  }
};

}  // namespace

class PreviewSheetMarkupSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    RecentCapturePreviewMarkup::install();
  }
  void cleanup() {
    const auto open = GuideWindowController::openControllers();
    for (GuideWindowController* controller : open) controller->close();
    QTRY_VERIFY(GuideWindowController::openControllers().isEmpty());
  }

  // The user drags around what they see; what is saved is where they saw it.
  void marksLandOnThePixelsTheyWereDrawnOver() {
    QRect text;
    const QImage original = densityTaggedCapture(&text);
    PreviewWindowRig rig;
    QVERIFY(rig.open(original));
    QCOMPARE(QImage(rig.shot).dotsPerMeterX(), 3780);
    ScreenshotMarkupEditorView* editor = rig.startEditing();
    QVERIFY(editor);
    AnnotationCanvas* canvas = editor->canvas();

    // Where the square and the text are on screen.
    const QImage shown = canvas->grab().toImage();

    const QRect half(0, 0, shown.width(), shown.height() / 2);
    const QRect square = darkBounds(shown, half);
    const QRect words = darkBounds(shown, QRect(0, shown.height() / 2, shown.width(), shown.height() / 2));
    QVERIFY2(!square.isEmpty() && !words.isEmpty(), "the capture is not on screen");

    QTest::mouseClick(editor->toolbar()->toolButton(AnnotationTool::rectangle), Qt::LeftButton);
    drag(canvas, square.topLeft(), square.bottomRight() + QPoint(1, 1));
    QTest::mouseClick(editor->toolbar()->toolButton(AnnotationTool::pixelate), Qt::LeftButton);
    drag(canvas, words.topLeft() - QPoint(3, 3), words.bottomRight() + QPoint(4, 4));
    QCOMPARE(editor->document().objects().size(), 2);
    // Read before saving: a save in place closes the editor.
    const double halfStroke = editor->document().objects().at(0)->style().lineWidth / 2;

    const QByteArray before = HistoryFixture::read(rig.shot);
    QTest::mouseClick(editor->toolbar()->actionButton(QStringLiteral("square.and.arrow.down")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(HistoryFixture::read(rig.shot) != before, 10000);
    QImage saved(rig.shot);
    saved = saved.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(saved.size(), original.size());

    // The rectangle: the changed pixels around the square, less half the stroke on each side.
    const QImage plain = original.convertToFormat(QImage::Format_RGB32);
    QRect stroke;
    for (int y = 0; y < 250; ++y)
      for (int x = 0; x < saved.width(); ++x)
        if (saved.pixel(x, y) != plain.pixel(x, y)) stroke |= QRect(x, y, 1, 1);
    QVERIFY2(!stroke.isEmpty(), "no rectangle was saved");
    const double edges[4][2] = {{stroke.left() + halfStroke, double(kSquare.left())},
                                {stroke.right() + 1 - halfStroke, double(kSquare.right() + 1)},
                                {stroke.top() + halfStroke, double(kSquare.top())},
                                {stroke.bottom() + 1 - halfStroke, double(kSquare.bottom() + 1)}};
    for (const auto& edge : edges)
      QVERIFY2(std::abs(edge[0] - edge[1]) <= 3,
               qPrintable(QStringLiteral("rectangle edge %1, square edge %2").arg(edge[0]).arg(edge[1])));

    // The pixelation: the text's own pixels keep at most a sixteenth of their colours.
    const int colours = distinctColours(plain, text);
    const int left = distinctColours(saved, text);
    QVERIFY2(left * 16 <= colours, qPrintable(QStringLiteral("%1 of %2 colours left").arg(left).arg(colours)));
  }

  // At the window's first size the editor shows every control, crops by button and key, and
  // both "Fit" buttons fill their viewport.
  void theEditorAtTheWindowsDefaultSizeReachesEveryControl() {
    QImage capture(1920, 1080, QImage::Format_RGB32);
    capture.fill(QColor(40, 90, 200));
    PreviewWindowRig rig;
    QVERIFY(rig.open(capture));
    QCOMPARE(rig.controller->window()->size(), QSize(760, 620));

    auto* zoom = qobject_cast<RecentCaptureScreenshotZoomPreview*>(rig.content()->shownView());
    QVERIFY(zoom);
    QTest::mouseClick(zoom->controls()->fitButton(), Qt::LeftButton);
    const auto fills = [](QSizeF shown, QSize viewport) {
      return shown.width() >= 0.9 * viewport.width() || shown.height() >= 0.9 * viewport.height();
    };
    QTRY_VERIFY2(fills(zoom->viewport()->displaySize(), zoom->viewport()->scrollView()->viewport()->size()),
                 qPrintable(QStringLiteral("%1 x %2 shown in %3 x %4")
                                .arg(zoom->viewport()->displaySize().width())
                                .arg(zoom->viewport()->displaySize().height())
                                .arg(zoom->viewport()->scrollView()->viewport()->width())
                                .arg(zoom->viewport()->scrollView()->viewport()->height())));

    if (qEnvironmentVariableIsSet("MARKUP_TEST_GRABS")) rig.controller->window()->grab().save("/tmp/i111-preview.png");
    ScreenshotMarkupEditorView* editor = rig.startEditing();
    QVERIFY(editor);
    if (qEnvironmentVariableIsSet("MARKUP_TEST_GRABS")) rig.controller->window()->grab().save("/tmp/i111-editor.png");
    AnnotationToolbar* toolbar = editor->toolbar();
    const QList<QWidget*> controls{toolbar->cropButton(), toolbar->undoButton(), toolbar->redoButton()};
    for (QWidget* control : controls) QVERIFY2(fullyShown(control), qPrintable(control->toolTip()));
    for (const AnnotationColor& colour : AnnotationColor::allCases())
      QVERIFY2(fullyShown(toolbar->colorControls()->swatchButton(colour)), qPrintable(colour.rawValue()));
    QVERIFY(fullyShown(toolbar->actionButton(QStringLiteral("square.and.arrow.down"))));

    auto* fit = editor->findChild<QToolButton*>(QStringLiteral("fit"));
    QVERIFY(fullyShown(fit));
    QTest::mouseClick(fit, Qt::LeftButton);
    const QSizeF shown = editor->displaySize() * editor->zoomScale();
    QVERIFY2(fills(shown, editor->scrollContainer()->viewport()->size()),
             qPrintable(QStringLiteral("%1 x %2 shown in %3 x %4")
                            .arg(shown.width())
                            .arg(shown.height())
                            .arg(editor->scrollContainer()->viewport()->width())
                            .arg(editor->scrollContainer()->viewport()->height())));

    // Crop: by its button, then (after Escape) by its key.
    QTest::mouseClick(toolbar->cropButton(), Qt::LeftButton);
    QVERIFY(editor->isCropMode());
    QTRY_VERIFY(editor->cropEditor() && editor->cropEditor()->isVisible());
    QTest::keyClick(editor->cropEditor(), Qt::Key_Escape);
    QTRY_VERIFY(!editor->isCropMode());
    QTest::keyClick(editor->canvas(), Qt::Key_K, Qt::ControlModifier);
    QTRY_VERIFY(editor->isCropMode());
  }
};

QUILLORA_TEST_MAIN(PreviewSheetMarkupSessionTest)
#include "test_preview_sheet_markup_session.moc"
