#include "platform/testing/test_registry.h"

#include "guide_windows/views/guide_window_chrome.h"
#include "guide_windows/views/guide_window_controller.h"
#include "guide_windows/views/screenshot_preview_edit_control.h"
#include "history/capture_history_output_directory_watcher.h"
#include "history/log_manager.h"
#include "history/tests/fixtures/history_fixture.h"
#include "history_windows/capture_history_sheet_contents.h"
#include "history_windows/recent_capture_preview_content.h"
#include "history_windows/recent_capture_preview_sheet.h"
#include "history_windows/recent_capture_screenshot_zoom_view.h"
#include "markup/annotation_document.h"
#include "markup/redaction_mode.h"
#include "markup/views/annotation_color_controls.h"
#include "markup/views/crop_area_view.h"
#include "markup/views/crop_editor_view.h"
#include "markup/views/crop_toolbar.h"
#include "markup/views/recent_capture_preview_markup.h"
#include "markup/views/screenshot_markup_editor_view.h"
#include "markup/views/zoomable_scroll_container.h"
#include "markup_test_support.h"
#include "platform/desktop/tests/fixtures/dbus_mock_calls.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/pending_saves.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/trash.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/tmpfs_volume.h"
#include "settings/store/app_settings.h"
#include "ui/theme/views/themed_root.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QStandardPaths>
#include <QFile>
#include <QImageWriter>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSemaphore>
#include <QScrollArea>
#include <QSet>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <cstdio>

using MarkupTestSupport::ocrText;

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

// 800 × 500 white with one line of black 48-pixel text; `textBounds` is the box of its pixels.
QImage largeTextCapture(QRect* textBounds) {
  QImage image(800, 500, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QFont font;
  font.setPixelSize(48);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QPoint(40, 260), QStringLiteral("PASSWORD 12345"));
  painter.end();
  *textBounds = darkBounds(image, image.rect());
  image.setDotsPerMeterX(3780);
  image.setDotsPerMeterY(3780);
  return image;
}

// The edge energy of `area`: the sum of the Sobel gradient's magnitude over its grey levels.
double sobelEnergy(const QImage& image, const QRect& area) {
  const QRect inner = area.adjusted(1, 1, -1, -1) & image.rect().adjusted(1, 1, -1, -1);
  const auto g = [&](int x, int y) { return double(qGray(image.pixel(x, y))); };
  double sum = 0;
  for (int y = inner.top(); y <= inner.bottom(); ++y)
    for (int x = inner.left(); x <= inner.right(); ++x) {
      const double gx =
          g(x + 1, y - 1) + 2 * g(x + 1, y) + g(x + 1, y + 1) - g(x - 1, y - 1) - 2 * g(x - 1, y) - g(x - 1, y + 1);
      const double gy =
          g(x - 1, y + 1) + 2 * g(x, y + 1) + g(x + 1, y + 1) - g(x - 1, y - 1) - 2 * g(x, y - 1) - g(x + 1, y - 1);
      sum += std::sqrt(gx * gx + gy * gy);
    }
  return sum;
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

// The notices shown since the mock's calls were last cleared: "summary | body".
QStringList notices() {
  QStringList said;
  for (const DBusMockCall& call : dbusMockCalls(QStringLiteral("org.freedesktop.Notifications"),
                                                QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("Notify")))
    said << call.arguments.value(3).toString() + QStringLiteral(" | ") + call.arguments.value(4).toString();
  return said;
}

void drag(QWidget* target, QPoint from, QPoint to) {
  QTest::mousePress(target, Qt::LeftButton, {}, from);
  for (int step = 1; step <= 8; ++step) QTest::mouseMove(target, from + (to - from) * step / 8);
  QTest::mouseRelease(target, Qt::LeftButton, {}, to);
}

// The running application's folder watch over the rig's history: renames seen in the folder
// follow the record at once.
std::unique_ptr<CaptureHistoryOutputDirectoryWatcher> watchFolder(LogManager& manager, const QString& folder,
                                                                  NotificationCenter& center) {
  CaptureHistoryOutputDirectoryWatcher::Environment env;
  env.center = &center;
  env.isAccessReady = [] { return true; };
  env.isConfiguredOutputDirectoryProbeSafe = [] { return true; };
  env.resolvedOutputDirectory = [folder] { return folder; };
  env.isProbeSafePath = [](const QString&) { return true; };
  env.failedWatchPath = [] { return std::optional<QString>(); };
  env.clearFailedWatchPath = [] {};
  env.noteWatchOpenFailure = [](const QString&) {};
  env.requestForcedReconcile = [&manager] { manager.requestReconcile(true); };
  env.followedFolders = [&manager] { return manager.recordFolders(); };
  env.observeFollowedFolders = [&manager](std::function<void()> changed) {
    QObject::connect(&manager, &HistoryFileStore::eventsChanged, &manager, std::move(changed));
  };
  env.holdsRecord = [&manager](const QString& path) { return manager.holdsRecordAt(path); };
  env.followRename = [&manager](const QString& from, const QString& to) { manager.followRename(from, to); };
  env.offerCatchUp = [&manager](std::function<void()> catchUp) { manager.setFolderCatchUp(std::move(catchUp)); };
  auto watcher = std::make_unique<CaptureHistoryOutputDirectoryWatcher>(env);
  watcher->start();
  return watcher;
}

// Another program saves over the picture the usual way: a new file renamed into place.
bool outsideSave(const QString& shot) {
  QProcess convert;
  convert.setStandardInputFile(QProcess::nullDevice());
  const QString staged = QFileInfo(shot).absolutePath() + QStringLiteral("/t.png");
  convert.start(QStringLiteral("/usr/bin/convert"), {shot, QStringLiteral("-negate"), staged});
  if (!convert.waitForFinished(30000) || convert.exitCode() != 0) return false;
  return std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(shot).constData()) == 0;
}

// How many pixels of `image` differ from `original` (both the same size).
qint64 changedPixels(const QImage& image, const QImage& original) {
  const QImage a = image.convertToFormat(QImage::Format_RGB32), b = original.convertToFormat(QImage::Format_RGB32);
  qint64 changed = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) changed += a.pixel(x, y) != b.pixel(x, y);
  return changed;
}

// The preview window of one record, as the recent-captures list opens it.
struct PreviewWindowRig {
  HistoryFixture files;
  QString shot = files.captures + "/Shot.png";
  LogManager manager{files.store, files.access(), Scheduler::main()};
  GuideWindowController* controller = nullptr;

  bool open(const QImage& image) {
    if (!image.save(shot, "PNG")) return false;
    return openShot();
  }
  // A progressive JPEG: what a save in place cannot keep.
  bool openProgressiveJpeg(const QImage& image) {
    shot = files.captures + "/Shot.jpg";
    QImageWriter writer(shot, "jpeg");
    writer.setProgressiveScanWrite(true);
    return writer.write(image) && openShot();
  }
  bool openShot() {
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
  // The same, with a rectangle drawn as the user draws one.
  ScreenshotMarkupEditorView* startEditingWithARectangle() const {
    ScreenshotMarkupEditorView* editing = startEditing();
    if (!editing) return nullptr;
    QTest::mouseClick(editing->toolbar()->toolButton(AnnotationTool::rectangle), Qt::LeftButton);
    drag(editing->canvas(), QPoint(40, 40), QPoint(200, 160));
    return editing;
  }
  ScreenshotMarkupEditorView* editor() const {
    return controller ? controller->window()->findChild<ScreenshotMarkupEditorView*>() : nullptr;
  }
  // The captures folder watched as the running application watches it, once it is.
  std::unique_ptr<CaptureHistoryOutputDirectoryWatcher> watchCaptures(NotificationCenter& center) {
    manager.finishInitializationAfterOutputAccess();
    if (!HistoryFixture::reconcileOnce(manager)) return nullptr;
    LogCapture log;
    auto watcher = watchFolder(manager, files.captures, center);
    const QString watching = QStringLiteral("CaptureHistoryOutputDirectoryWatcher watching path=") + files.captures;
    if (!QTest::qWaitFor([&] { return log.contains(watching); }, 10000)) return nullptr;
    return watcher;
  }
};

}  // namespace

// The editing's writes wait at a gate until released, so that a test acts while one is under
// way; the editing installed before comes back when it goes.
struct HeldWrites {
  enum class Gate { write, lossCheck };  // what waits: the write, or the look at what a save in place loses
  explicit HeldWrites(Gate at = Gate::write) : real(RecentCaptureScreenshotEditing::installed()) {
    RecentCaptureScreenshotEditing held = real;
    if (at == Gate::write) {
      held.writeImage = [real = real, gate = gate, started = started, returned = returned](
                            const QImage& image, const QString& path, bool inPlace, const QString& original,
                            int* errorNumber) {
        started->store(true);
        gate->acquire();
        const std::optional<QString> written = real.writeImage(image, path, inPlace, original, errorNumber);
        ++*returned;
        return written;
      };
    } else {
      held.inPlaceLosses = [real = real, gate = gate, started = started, returned = returned](const QImage& image,
                                                                                            const QString& path) {
        started->store(true);
        gate->acquire();
        const QStringList lost = real.inPlaceLosses(image, path);
        ++*returned;
        return lost;
      };
    }
    RecentCaptureScreenshotEditing::install(held);
  }
  ~HeldWrites() { RecentCaptureScreenshotEditing::install(real); }
  HeldWrites(const HeldWrites&) = delete;
  HeldWrites& operator=(const HeldWrites&) = delete;
  bool writing() const { return started->load(); }
  void release() const { gate->release(); }

  const RecentCaptureScreenshotEditing real;
  const std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>();
  const std::shared_ptr<std::atomic<bool>> started = std::make_shared<std::atomic<bool>>(false);
  const std::shared_ptr<std::atomic<int>> returned = std::make_shared<std::atomic<int>>(0);
};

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

  // Large text under a redaction drawn around it, in either mode the picker offers, cannot be
  // read back: no OCR finds a letter, and a blur leaves little of the text's edges.
  void largeTextUnderARedactionCannotBeRead_data() {
    QTest::addColumn<int>("segment");  // the picker's segment: 0 pixelate, 1 blur
    QTest::addColumn<double>("edgeShare");
    QTest::newRow("pixelate") << 0 << 1.0;
    QTest::newRow("blur") << 1 << 1.0 / 16;
  }
  void largeTextUnderARedactionCannotBeRead() {
    QFETCH(int, segment);
    QFETCH(double, edgeShare);
    QVERIFY2(QFileInfo::exists(QStringLiteral("/usr/bin/tesseract")), "tesseract-ocr is not installed");
    QRect text;
    const QImage original = largeTextCapture(&text);
    // What the reader finds when nothing hides the text: the check below means something.
    QVERIFY2(ocrText(original).contains(QStringLiteral("PASSWORD")), qPrintable(ocrText(original)));
    PreviewWindowRig rig;
    QVERIFY(rig.open(original));
    ScreenshotMarkupEditorView* editor = rig.startEditing();
    QVERIFY(editor);
    AnnotationCanvas* canvas = editor->canvas();
    const QImage shown = canvas->grab().toImage();
    const QRect words = darkBounds(shown, shown.rect());
    QVERIFY2(!words.isEmpty(), "the text is not on screen");

    QTest::mouseClick(editor->toolbar()->toolButton(AnnotationTool::pixelate), Qt::LeftButton);
    QWidget* picker = nullptr;
    QTRY_VERIFY((picker = editor->toolbar()->findChild<QWidget*>(QStringLiteral("redactionModePicker"))));
    const QList<QAbstractButton*> segments = picker->findChildren<QAbstractButton*>();
    QCOMPARE(segments.size(), 3);
    QTest::mouseClick(segments.at(segment), Qt::LeftButton);
    QTRY_COMPARE(editor->toolbar()->state().redactionMode,
                 segment == 0 ? RedactionMode::pixelate : RedactionMode::blur);
    drag(canvas, words.topLeft() - QPoint(3, 3), words.bottomRight() + QPoint(4, 4));
    QCOMPARE(editor->document().objects().size(), 1);

    const QByteArray before = HistoryFixture::read(rig.shot);
    QTest::mouseClick(editor->toolbar()->actionButton(QStringLiteral("square.and.arrow.down")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(HistoryFixture::read(rig.shot) != before, 10000);
    const QImage saved = QImage(rig.shot).convertToFormat(QImage::Format_RGB32);
    if (qEnvironmentVariableIsSet("MARKUP_TEST_GRABS")) saved.save(QStringLiteral("/tmp/redacted-%1.png").arg(segment));
    const QImage plain = original.convertToFormat(QImage::Format_RGB32);
    const double left = sobelEnergy(saved, text), had = sobelEnergy(plain, text);
    QVERIFY2(left <= edgeShare * had, qPrintable(QStringLiteral("edge energy %1 of %2").arg(left).arg(had)));
    const QString read = ocrText(saved);
    QVERIFY2(read.isEmpty(), qPrintable(QStringLiteral("read \"%1\"").arg(read)));
  }

  // A save in place whose window is closed while the file is being written still reaches the
  // history: the record names the new file, so a later rename outside is followed.
  void aSaveWhoseWindowClosesMeanwhileIsRecorded() {
    QRect text;
    PreviewWindowRig rig;
    QVERIFY(rig.open(densityTaggedCapture(&text)));
    // The write waits until the window has gone.
    const HeldWrites held;
    ScreenshotMarkupEditorView* editor = rig.startEditingWithARectangle();
    QVERIFY(editor);
    const QByteArray before = HistoryFixture::read(rig.shot);
    QTest::mouseClick(editor->toolbar()->actionButton(QStringLiteral("square.and.arrow.down")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(held.writing(), 10000);
    QPointer<RecentCapturePreviewContent> content(rig.content());
    rig.controller->close();
    QTRY_VERIFY(!content);
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(HistoryFixture::read(rig.shot) != before, 10000);

    QTRY_COMPARE(rig.manager.events().first().fileSize, QFileInfo(rig.shot).size());
    const QString renamed = rig.files.captures + "/Renamed.png";
    QVERIFY(QFile::rename(rig.shot, renamed));
    QVERIFY(HistoryFixture::reconcileOnce(rig.manager));
    QCOMPARE(rig.manager.events().size(), 1);
    QCOMPARE(rig.manager.events().first().fileName, QStringLiteral("Renamed.png"));
    QCOMPARE(rig.manager.events().first().fileSize, QFileInfo(renamed).size());
  }

  // A Save whose window closes while what it would lose is read counts as a save a quit waits
  // for until it is written, even between that read and the write: a quit in between would end
  // the process with the edit unwritten.
  void aSaveWhoseWindowClosesWhileItsLossesAreReadIsAwaitedUntilWritten() {
    QRect text;
    PreviewWindowRig rig;
    QVERIFY(rig.open(densityTaggedCapture(&text)));
    const HeldWrites held(HeldWrites::Gate::lossCheck);
    ScreenshotMarkupEditorView* editor = rig.startEditingWithARectangle();
    QVERIFY(editor);
    const QByteArray before = HistoryFixture::read(rig.shot);
    QTest::mouseClick(editor->toolbar()->actionButton(QStringLiteral("square.and.arrow.down")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(held.writing(), 10000);
    QPointer<RecentCapturePreviewContent> content(rig.content());
    rig.controller->close();
    QTRY_VERIFY(!content);
    held.release();
    // With no window left the file is read again where it is now, and that read is held too.
    QTRY_COMPARE_WITH_TIMEOUT(held.returned->load(), 1, 10000);
    QTest::qWait(100);
    held.release();
    // Without turning the event loop: the write cannot start, and the save must still count.
    for (int waited = 0; held.returned->load() < 2 && waited < 20000; waited += 5) QTest::qSleep(5);
    QTest::qSleep(200);
    QVERIFY2(PendingSaves::count() >= 1, "the save stopped counting as pending before it was written");
    QTRY_VERIFY_WITH_TIMEOUT(HistoryFixture::read(rig.shot) != before, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(PendingSaves::count(), 0, 10000);
    QTRY_COMPARE(rig.manager.events().first().fileSize, QFileInfo(rig.shot).size());
  }

  // A save in place meets a full disk: told once, whichever comes first, the failure or the
  // window's close. With the window closed while it is written (no view left to say so), or
  // closed after the failure reached the editor (its label could go unread), a notice says it,
  // with the reason; the picture the user had is untouched.
  void aFailedSaveIsToldWhenNoEditorIsLeftToShowIt_data() {
    QTest::addColumn<int>("closeAfterMs");  // -1: closed while the write is held, then the disk fills
    QTest::newRow("closed while written") << -1;
    QTest::newRow("closed at 0.05 s") << 50;
    QTest::newRow("closed at 0.3 s") << 300;
    QTest::newRow("closed at 1 s") << 1000;
  }
  void aFailedSaveIsToldWhenNoEditorIsLeftToShowIt() {
    QFETCH(int, closeAfterMs);
    TmpfsVolume volume(4 * 1024 * 1024);
    if (!volume.isMounted()) QSKIP("A volume that fills up needs root to mount a tmpfs");
    QRect text;
    PreviewWindowRig rig;
    rig.shot = volume.path() + QStringLiteral("/Shot.png");
    QVERIFY(rig.open(densityTaggedCapture(&text)));
    std::optional<HeldWrites> held;
    if (closeAfterMs < 0) held.emplace();
    ScreenshotMarkupEditorView* editor = rig.startEditingWithARectangle();
    QVERIFY(editor);
    const QByteArray before = HistoryFixture::read(rig.shot);
    if (!held) QVERIFY(volume.fill(0));
    clearDBusMockCalls(QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"));
    QTest::mouseClick(editor->toolbar()->actionButton(QStringLiteral("square.and.arrow.down")), Qt::LeftButton);
    if (held) QTRY_VERIFY_WITH_TIMEOUT(held->writing(), 10000);
    else QTest::qWait(closeAfterMs);
    QPointer<RecentCapturePreviewContent> content(rig.content());
    rig.controller->close();
    QTRY_VERIFY(!content);
    if (held) {
      QVERIFY(volume.fill(0));
      held->release();
    }
    QTRY_COMPARE_WITH_TIMEOUT(PendingSaves::count(), 0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!notices().isEmpty(), 10000);
    QTest::qWait(300);  // and no second one
    QCOMPARE(notices(), QStringList{QStringLiteral("Edited Screenshot Not Saved | The edited screenshot Shot.png was not "
                                                 "saved: the disk is full.")});
    QCOMPARE(HistoryFixture::read(rig.shot), before);
    QCOMPARE(QDir(volume.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral(".filler"), QStringLiteral("Shot.png")}));
  }

  // A Save goes where the file is when it is written, with the folder watched as the running
  // application watches it: a file moved to the Trash just before is not written (the editor
  // says so, and a notice once its window has closed), even one another program saved over
  // first, which its record no longer knows; and a file renamed just before, or while its edit
  // is looked at or written, gets the edit under its new name, with nothing made under the old
  // one, even when another program saved over it first and the folder's events of it have not
  // been read yet (the Save then asks first, the file holding another picture: Save Anyway).
  void aSaveGoesWhereTheFileIsWhenWritten_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("afterMs");  // from the change to the press of Save
    QTest::newRow("moved to the Trash 0.3 s before") << "trash" << 300;
    QTest::newRow("saved over, then moved to the Trash 0.3 s before") << "save over, trash" << 300;
    QTest::newRow("renamed at once before") << "rename" << 0;
    QTest::newRow("saved over, then renamed at once before") << "save over, rename" << 0;
    QTest::newRow("saved over, then renamed as it is looked at") << "save over, rename while checked" << 0;
    QTest::newRow("renamed 0.3 s before") << "rename" << 300;
    QTest::newRow("renamed while written") << "rename while written" << 0;
  }
  void aSaveGoesWhereTheFileIsWhenWritten() {
    QFETCH(QString, change);
    QFETCH(int, afterMs);
    QRect text;
    PreviewWindowRig rig;
    QVERIFY(rig.open(densityTaggedCapture(&text)));
    NotificationCenter center;
    const auto watcher = rig.watchCaptures(center);
    QVERIFY(watcher);
    std::optional<HeldWrites> held;
    if (change.endsWith("while written")) held.emplace();
    if (change.endsWith("while checked")) held.emplace(HeldWrites::Gate::lossCheck);
    ScreenshotMarkupEditorView* editor = rig.startEditingWithARectangle();
    QVERIFY(editor);
    const QByteArray before = HistoryFixture::read(rig.shot);
    const QString renamed = rig.files.captures + "/Renamed.png";
    const QString trashed =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/files/Shot.png");
    clearDBusMockCalls(QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"));
    // Another program's save, and what follows it, in one go: no event of the folder is read
    // before the Save is pressed.
    if (change.startsWith("save over")) QVERIFY(outsideSave(rig.shot));
    const QByteArray changed = HistoryFixture::read(rig.shot);
    if (change == "trash") {
      QVERIFY(!rig.manager.moveToTrash(rig.manager.events().first()));
      QVERIFY(QFileInfo::exists(trashed));
    }
    if (change == "save over, trash") QVERIFY(Trash::moveToTrash(rig.shot));
    if (change.endsWith("rename")) QVERIFY(QFile::rename(rig.shot, renamed));
    if (afterMs > 0) QTest::qWait(afterMs);
    QTest::mouseClick(editor->toolbar()->actionButton(QStringLiteral("square.and.arrow.down")), Qt::LeftButton);
    if (held && change.endsWith("while checked")) {
      QTRY_VERIFY_WITH_TIMEOUT(held->writing(), 10000);
      QVERIFY(QFile::rename(rig.shot, renamed));
      held->release();
    } else if (held) {
      QTRY_VERIFY_WITH_TIMEOUT(held->writing(), 10000);
      QVERIFY(QFile::rename(rig.shot, renamed));
      held->release();
      held->release();  // the write looked for the file again
      // Between the write that found its file gone and the next try the save still counts as
      // pending: a quit then would end the process with the edit unwritten. Held here without
      // turning the event loop, the next try cannot start.
      for (int waited = 0; held->returned->load() == 0 && waited < 20000; waited += 5) QTest::qSleep(5);
      QTest::qSleep(200);
      QVERIFY2(PendingSaves::count() >= 1, "the save stopped counting as pending before it was written");
    }
    const bool toTrash = change.endsWith("trash");
    if (change.startsWith("save over") && !toTrash) {
      QPointer<QMessageBox> box;
      QTRY_VERIFY_WITH_TIMEOUT((box = rig.content()->lossQuestion()), 10000);
      QVERIFY2(box->informativeText().contains(QStringLiteral("another program")), qPrintable(box->informativeText()));
      QCOMPARE(HistoryFixture::read(renamed), changed);
      box->findChild<QPushButton*>(QStringLiteral("inPlaceLossSaveAnyway"))->click();
    }
    QTRY_COMPARE_WITH_TIMEOUT(PendingSaves::count(), 0, 10000);
    QVERIFY(!QFileInfo::exists(rig.shot));
    QCOMPARE(QDir(rig.files.captures).entryList(QDir::Files | QDir::Hidden),
             toTrash ? QStringList() : QStringList{"Renamed.png"});
    if (toTrash) {
      QCOMPARE(HistoryFixture::read(trashed), changed);
      QVERIFY(rig.content()->screenshotEditError());
      QVERIFY2(rig.content()->screenshotEditError()->contains("Trash"), qPrintable(*rig.content()->screenshotEditError()));
      QCOMPARE(notices(), QStringList());
      QPointer<RecentCapturePreviewContent> content(rig.content());
      rig.controller->close();
      QTRY_VERIFY(!content);
      QTRY_COMPARE(notices(), QStringList{QStringLiteral("Edited Screenshot Not Saved | The edited screenshot Shot.png "
                                                       "was not saved: it was moved to the Trash or is no longer there.")});
      return;
    }
    QVERIFY(HistoryFixture::read(renamed) != before);
    QVERIFY(HistoryFixture::read(renamed) != changed);
    QCOMPARE(QImage(renamed).size(), densityTaggedCapture(&text).size());
    QTRY_COMPARE(rig.manager.events().size(), 1);
    QTRY_COMPARE(rig.manager.events().first().fileName, QStringLiteral("Renamed.png"));
    QCOMPARE(notices(), QStringList());
  }

  // Another program saves over the picture while its preview is open: the preview shows what the
  // file holds now, and an edit started then is of that picture. Saved over while the editor is
  // open, a Save says so before writing (the edit is of the picture before) and offers Save Copy,
  // which leaves the other program's picture as it is; with the window closed at once the edit
  // is kept as a copy.
  void aPictureAnotherProgramSavedOverIsShownAndNotEditedOverUnasked_data() {
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("answer");  // to the question, or how the window goes
    QTest::addColumn<QString>("outcome");  // "edit of theirs", "copy of ours", "ours over theirs"
    QTest::newRow("before the edit") << "before" << "" << "edit of theirs";
    QTest::newRow("while editing, Return") << "while" << "return" << "copy of ours";
    QTest::newRow("while editing, Save Anyway") << "while" << "anyway" << "ours over theirs";
    QTest::newRow("while editing, the window closed at once") << "while" << "close" << "copy of ours";
  }
  void aPictureAnotherProgramSavedOverIsShownAndNotEditedOverUnasked() {
    QFETCH(QString, when);
    QFETCH(QString, answer);
    QFETCH(QString, outcome);
    QRect text;
    const QImage original = densityTaggedCapture(&text);
    PreviewWindowRig rig;
    QVERIFY(rig.open(original));
    NotificationCenter center;
    const auto watcher = rig.watchCaptures(center);
    QVERIFY(watcher);
    const qint64 pixels = qint64(original.width()) * original.height();
    const auto theirsNoticed = [&] { return rig.manager.events().first().fileSize == QFileInfo(rig.shot).size(); };
    ScreenshotMarkupEditorView* editor = nullptr;
    if (when == "while") {
      editor = rig.startEditingWithARectangle();
      QVERIFY(editor);
    }
    QVERIFY(outsideSave(rig.shot));
    const QByteArray theirs = HistoryFixture::read(rig.shot);
    const QImage theirPicture(rig.shot);
    QTRY_VERIFY_WITH_TIMEOUT(theirsNoticed(), 10000);
    if (when == "before") {
      QTRY_VERIFY_WITH_TIMEOUT(!rig.content()->screenshotImage().isNull() &&
                                   changedPixels(rig.content()->screenshotImage(), theirPicture) == 0,
                               10000);
      editor = rig.startEditingWithARectangle();
      QVERIFY(editor);
    } else {
      QTest::qWait(300);
      // The record that changed under it leaves the editor and its edit as they were.
      QCOMPARE(rig.editor(), editor);
      QCOMPARE(editor->document().objects().size(), 1);
    }
    QTest::mouseClick(editor->toolbar()->actionButton(QStringLiteral("square.and.arrow.down")), Qt::LeftButton);
    QPointer<RecentCapturePreviewContent> content(rig.content());
    if (answer == "close") {
      rig.controller->close();
      QTRY_VERIFY(!content);
    } else if (!answer.isEmpty()) {
      QPointer<QMessageBox> box;
      QTRY_VERIFY_WITH_TIMEOUT((box = rig.content()->lossQuestion()), 10000);
      QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == box && box->size() == box->minimumSize(), 30000);
      QCOMPARE(HistoryFixture::read(rig.shot), theirs);
      QVERIFY2(box->informativeText().contains(QStringLiteral("another program")), qPrintable(box->informativeText()));
      QCOMPARE(box->defaultButton(), box->findChild<QPushButton*>(QStringLiteral("inPlaceLossSaveCopy")));
      if (answer == "return") QTest::keyClick(box, Qt::Key_Return);
      else QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("inPlaceLossSaveAnyway")), Qt::LeftButton);
      QTRY_VERIFY_WITH_TIMEOUT(!box, 10000);
    }
    const QString copy = rig.files.captures + "/Shot-edited.png";
    if (outcome == "copy of ours") QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(copy), 10000);
    else QTRY_VERIFY_WITH_TIMEOUT(HistoryFixture::read(rig.shot) != theirs, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(PendingSaves::count(), 0, 10000);
    // The edit (a rectangle, a few pixels) of the picture the editor showed, where it went.
    const QImage written(outcome == "copy of ours" ? copy : rig.shot);
    const qint64 fromOurs = changedPixels(written, original), fromTheirs = changedPixels(written, theirPicture);
    const QImage& edited = outcome == "edit of theirs" ? theirPicture : original;
    const qint64 fromEdited = changedPixels(written, edited);
    QVERIFY2(fromEdited > 0 && fromEdited * 10 < pixels,
             qPrintable(QStringLiteral("%1 pixels from ours, %2 from theirs").arg(fromOurs).arg(fromTheirs)));
    if (outcome == "copy of ours") QCOMPARE(HistoryFixture::read(rig.shot), theirs);
    QCOMPARE(QDir(rig.files.captures).entryList(QDir::Files | QDir::Hidden),
             outcome == "copy of ours" ? (QStringList{"Shot-edited.png", "Shot.png"}) : QStringList{"Shot.png"});
    // The editor gone, the preview shows what the file holds.
    if (content)
      QTRY_VERIFY_WITH_TIMEOUT(!content->isEditingScreenshot() && !content->screenshotImage().isNull() &&
                                   changedPixels(content->screenshotImage(), QImage(rig.shot)) == 0,
                               10000);
  }

  // A capture whose name is a link to a file elsewhere is saved through the link: the file it
  // names takes the edit, the link stays a link, and the record stays at the name the user knows
  // (in the folder that is watched), not at the file it points to.
  void aSaveThroughALinkKeepsTheRecordAtTheLink() {
    QRect text;
    PreviewWindowRig rig;
    const QString real = rig.files.home.filePath("Elsewhere/real.png");
    QVERIFY(QDir().mkpath(QFileInfo(real).absolutePath()));
    QVERIFY(densityTaggedCapture(&text).save(real, "PNG"));
    QVERIFY(QFile::link(real, rig.shot));
    QVERIFY(rig.openShot());
    NotificationCenter center;
    const auto watcher = rig.watchCaptures(center);
    QVERIFY(watcher);
    ScreenshotMarkupEditorView* editor = rig.startEditingWithARectangle();
    QVERIFY(editor);
    const QByteArray before = HistoryFixture::read(real);
    QTest::mouseClick(editor->toolbar()->actionButton(QStringLiteral("square.and.arrow.down")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(HistoryFixture::read(real) != before, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(PendingSaves::count(), 0, 10000);
    QVERIFY(QFileInfo(rig.shot).isSymLink());
    QCOMPARE(QFileInfo(rig.shot).symLinkTarget(), real);
    QCOMPARE(QDir(rig.files.captures).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"Shot.png"});
    QCOMPARE(QDir(QFileInfo(real).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList{"real.png"});
    const auto recorded = [&] {
      const LogManager::LogEvent& event = rig.manager.events().first();
      return event.saveLocation + "/" + event.fileName + QStringLiteral(" (%1 bytes)").arg(event.fileSize);
    };
    const QString expected = rig.shot + QStringLiteral(" (%1 bytes)").arg(QFileInfo(real).size());
    QTRY_COMPARE(recorded(), expected);
    // And so after the history next compares itself with the folder.
    QVERIFY(HistoryFixture::reconcileOnce(rig.manager));
    QCOMPARE(rig.manager.events().size(), 1);
    QCOMPARE(recorded(), expected);
  }

  // Seeded walks over what other programs do around a Save (rename, save over, move to the
  // Trash, each at once or a little later, before the Save or while it is written) and when the
  // window closes: a Save lands where the file is when it is written, or, the file being in the
  // Trash, is told once and writes nothing; no name the file left comes back, nothing hidden
  // stays, and the record names the file as it is, size included. A file saved over since the
  // editor opened is not written over unasked: the Save asks (answered Save Anyway or Save Copy),
  // or, its window closed, the edit is kept as a copy beside the other program's picture.
  void aSaveAmidOutsideChangesLandsWhereTheFileIsOrIsTold_data() {
    QTest::addColumn<int>("seed");
    // 44: saved over, then moved to the Trash before the Save; its record no longer finds it.
    // 1023, 1049: saved over, Save, the window closed while what it would lose is read.
    // QUILLORA_MARKUP_WALK_SEEDS (numbers, comma-separated) walks those instead.
    QList<int> seeds{1, 2, 3, 4, 5, 6, 7, 8, 44, 1023, 1049};
    if (const QString asked = qEnvironmentVariable("QUILLORA_MARKUP_WALK_SEEDS"); !asked.isEmpty()) {
      seeds.clear();
      for (const QString& seed : asked.split(',', Qt::SkipEmptyParts)) seeds << seed.trimmed().toInt();
    }
    for (int seed : seeds) QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
  }
  void aSaveAmidOutsideChangesLandsWhereTheFileIsOrIsTold() {
    QFETCH(int, seed);
    QRandomGenerator random(quint32(seed) * 7919u);
    const auto pick = [&random](std::initializer_list<int> values) {
      return *(values.begin() + random.bounded(int(values.size())));
    };
    QRect text;
    const QImage original = densityTaggedCapture(&text);
    PreviewWindowRig rig;
    QVERIFY(rig.open(original));
    NotificationCenter center;
    const auto watcher = rig.watchCaptures(center);
    QVERIFY(watcher);
    ScreenshotMarkupEditorView* editor = rig.startEditingWithARectangle();
    QVERIFY(editor);
    clearDBusMockCalls(QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"));

    QString file = rig.shot;  // where the picture is now
    QStringList walk;
    int renames = 0;
    const auto renameNow = [&] {
      const QString renamed = rig.files.captures + QStringLiteral("/Renamed %1.png").arg(++renames);
      walk << QStringLiteral("rename");
      if (std::rename(QFile::encodeName(file).constData(), QFile::encodeName(renamed).constData()) != 0) return false;
      file = renamed;
      return true;
    };
    const auto wait = [&](int ms) {
      walk << QStringLiteral("wait %1").arg(ms);
      QTest::qWait(ms);
    };
    bool savedOver = false;
    for (int step = random.bounded(4); step > 0; --step) {
      if (random.bounded(2)) {
        QVERIFY(renameNow());
      } else {
        walk << QStringLiteral("save over");
        QVERIFY(outsideSave(file));
        savedOver = true;
      }
      wait(pick({0, 100, 300}));
    }
    QString trashed;
    if (random.bounded(4) == 0) {
      walk << QStringLiteral("trash");
      QVERIFY(Trash::moveToTrash(file, &trashed));
      wait(pick({0, 300}));
    }
    const QByteArray before = HistoryFixture::read(trashed.isEmpty() ? file : trashed);
    walk << QStringLiteral("Save");
    QTest::mouseClick(editor->toolbar()->actionButton(QStringLiteral("square.and.arrow.down")), Qt::LeftButton);
    const bool renameAfter = trashed.isEmpty() && random.bounded(2);
    if (renameAfter) {
      wait(pick({0, 50, 300}));
      QVERIFY(renameNow());
    }
    QPointer<RecentCapturePreviewContent> content(rig.content());
    const int closeAfter = pick({-1, 0, 50, 300, 1000});
    if (closeAfter >= 0) {
      wait(closeAfter);
      walk << QStringLiteral("close");
      rig.controller->close();
      QTRY_VERIFY(!content);
    }
    // Asked about the other program's picture, with the window still there to ask in.
    bool answeredCopy = false;
    if (savedOver && trashed.isEmpty() && closeAfter < 0) {
      QPointer<QMessageBox> box;
      QTRY_VERIFY2_WITH_TIMEOUT((box = content->lossQuestion()), qPrintable(walk.join(QStringLiteral(", "))), 10000);
      answeredCopy = random.bounded(2) == 0;
      walk << (answeredCopy ? QStringLiteral("Save Copy") : QStringLiteral("Save Anyway"));
      box->findChild<QPushButton*>(answeredCopy ? QStringLiteral("inPlaceLossSaveCopy") : QStringLiteral("inPlaceLossSaveAnyway"))
          ->click();
    }
    QTRY_COMPARE_WITH_TIMEOUT(PendingSaves::count(), 0, 10000);
    const QString story = walk.join(QStringLiteral(", "));
    if (!trashed.isEmpty()) {
      QVERIFY2(HistoryFixture::read(trashed) == before, qPrintable(story));
      QVERIFY2(QDir(rig.files.captures).entryList(QDir::Files | QDir::Hidden).isEmpty(), qPrintable(story));
      if (content) {
        QVERIFY2(content->screenshotEditError() && content->screenshotEditError()->contains(QStringLiteral("Trash")),
                 qPrintable(story));
        rig.controller->close();
        QTRY_VERIFY(!content);
      }
      QTRY_VERIFY_WITH_TIMEOUT(!notices().isEmpty(), 10000);
      QTest::qWait(300);  // and no second one
      QVERIFY2(notices().size() == 1 && notices().first().startsWith(QStringLiteral("Edited Screenshot Not Saved | ")) &&
                   notices().first().contains(QStringLiteral("Trash")),
               qPrintable(story + QStringLiteral(": ") + notices().join(QStringLiteral("; "))));
      return;
    }
    // The edit of the picture the editor showed, under the file's last name (or as its copy, the
    // other program's picture left as it is), and nothing else.
    const bool copied = savedOver && (closeAfter >= 0 || answeredCopy);
    const QString copy = QFileInfo(file).absolutePath() + "/" + QFileInfo(file).completeBaseName() + "-edited.png";
    QStringList expected{QFileInfo(file).fileName()};
    if (copied) expected.prepend(QFileInfo(copy).fileName());
    QVERIFY2(QDir(rig.files.captures).entryList(QDir::Files | QDir::Hidden) == expected,
             qPrintable(story + QStringLiteral(": ") +
                        QDir(rig.files.captures).entryList(QDir::Files | QDir::Hidden).join(QStringLiteral(", "))));
    if (copied) QVERIFY2(HistoryFixture::read(file) == before, qPrintable(story));
    const QImage saved(copied ? copy : file);
    QVERIFY2(saved.size() == original.size(), qPrintable(story));
    const qint64 changed = changedPixels(saved, original);
    QVERIFY2(changed > 0 && changed * 10 < qint64(original.width()) * original.height(),
             qPrintable(story + QStringLiteral(": %1 pixels changed; notices: ").arg(changed) +
                        notices().join(QStringLiteral("; "))));
    QVERIFY2(notices().isEmpty(), qPrintable(story + QStringLiteral(": ") + notices().join(QStringLiteral("; "))));
    const auto recorded = [&](const QString& path) {
      const QList<LogManager::LogEvent>& events = rig.manager.events();
      return std::any_of(events.cbegin(), events.cend(), [&](const LogManager::LogEvent& event) {
        return event.fileName == QFileInfo(path).fileName() && event.fileSize == QFileInfo(path).size();
      });
    };
    QTRY_VERIFY2_WITH_TIMEOUT(rig.manager.events().size() == (copied ? 2 : 1) && recorded(file) && (!copied || recorded(copy)),
                              qPrintable(story), 10000);
  }

  // A Save pressed just before the window closes (at once: before the editor's next turn; or
  // while a large picture with three redaction boxes renders) is written all the same, and the
  // history learns of the new file; until then it counts as a save a quit waits for.
  void aSavePressedBeforeTheWindowClosesIsWritten_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<int>("closeAfterMs");
    QTest::newRow("one rectangle, closed at once") << QSize(800, 500) << 0 << 0;
    QTest::newRow("5000x3000, three boxes, closed while rendering") << QSize(5000, 3000) << 3 << 30;
  }
  void aSavePressedBeforeTheWindowClosesIsWritten() {
    QFETCH(QSize, size);
    QFETCH(int, boxes);
    QFETCH(int, closeAfterMs);
    QImage picture(size, QImage::Format_RGB32);
    QRandomGenerator random(5);
    for (int y = 0; y < picture.height(); ++y) {
      auto* line = reinterpret_cast<quint32*>(picture.scanLine(y));
      for (int x = 0; x < picture.width(); ++x) line[x] = random.generate() | 0xff000000u;
    }
    PreviewWindowRig rig;
    QVERIFY(rig.open(picture));
    ScreenshotMarkupEditorView* editor = rig.startEditingWithARectangle();
    QVERIFY(editor);
    if (boxes > 0) QTest::mouseClick(editor->toolbar()->toolButton(AnnotationTool::pixelate), Qt::LeftButton);
    for (int i = 0; i < boxes; ++i)
      drag(editor->canvas(), QPoint(60 + 90 * i, 200), QPoint(130 + 90 * i, 300));
    QCOMPARE(editor->document().objects().size(), 1 + boxes);
    const QByteArray before = HistoryFixture::read(rig.shot);
    QTest::mouseClick(editor->toolbar()->actionButton(QStringLiteral("square.and.arrow.down")), Qt::LeftButton);
    QCOMPARE(PendingSaves::count(), 1);
    if (closeAfterMs > 0) QTest::qWait(closeAfterMs);
    QPointer<RecentCapturePreviewContent> content(rig.content());
    rig.controller->close();
    QTRY_VERIFY(!content);
    QTRY_VERIFY_WITH_TIMEOUT(HistoryFixture::read(rig.shot) != before, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(PendingSaves::count(), 0, 10000);
    const QImage saved = QImage(rig.shot).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(saved.size(), size);
    QTRY_COMPARE(rig.manager.events().first().fileSize, QFileInfo(rig.shot).size());
  }

  // A save in place that would lose something of the file (a progressive JPEG's encoding) says
  // so before writing and offers Save Copy, by the button and by Ctrl+S: Save Copy is the default
  // (Return), Escape cancels and writes nothing, the destructive "Save Anyway" is never the
  // default; a window closed while asked keeps the edit as a copy.
  void aSaveInPlaceThatWouldLoseSomethingAsksFirst_data() {
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("outcome");  // "nothing", "copy" or "in place"
    QTest::newRow("button, Escape") << false << "escape" << "nothing";
    QTest::newRow("Ctrl+S, Escape") << true << "escape" << "nothing";
    // The window under the question may have the keyboard again (a click on it, an activation the
    // window manager grants late): an Escape typed there is still the question's.
    QTest::newRow("Ctrl+S, Escape in the window under it") << true << "escape under" << "nothing";
    QTest::newRow("button, Return") << false << "return" << "copy";
    QTest::newRow("Ctrl+S, Save Anyway") << true << "anyway" << "in place";
    QTest::newRow("button, window closed while asked") << false << "close" << "copy";
    // A quit cannot wait for an answer: the Save counts as pending and is written as a copy.
    QTest::newRow("button, quit while asked") << false << "quit" << "copy";
    // The answer is for the file as it is by then: a rename is followed, a file moved to the
    // Trash is not brought back, neither over its old name nor as a copy beside it.
    QTest::newRow("renamed while asked, Save Anyway") << false << "rename, anyway" << "renamed in place";
    QTest::newRow("renamed while asked, Save Copy") << false << "rename, return" << "renamed copy";
    QTest::newRow("trashed while asked, Save Anyway") << false << "trash, anyway" << "refused";
    QTest::newRow("trashed while asked, Save Copy") << false << "trash, return" << "refused";
  }
  void aSaveInPlaceThatWouldLoseSomethingAsksFirst() {
    QFETCH(bool, byKey);
    QFETCH(QString, answer);
    QFETCH(QString, outcome);
    // To look at: the question in the themes, as the application themes every window it opens.
    if (qEnvironmentVariableIsSet("MARKUP_TEST_GRABS")) ThemedRoot::installOnEveryWindow(AppSettings::shared());
    QRect text;
    PreviewWindowRig rig;
    QVERIFY(rig.openProgressiveJpeg(densityTaggedCapture(&text)));
    const QByteArray before = HistoryFixture::read(rig.shot);
    ScreenshotMarkupEditorView* editor = rig.startEditingWithARectangle();
    QVERIFY(editor);
    if (byKey)
      QTest::keyClick(editor->canvas(), Qt::Key_S, Qt::ControlModifier);
    else
      QTest::mouseClick(editor->toolbar()->actionButton(QStringLiteral("square.and.arrow.down")), Qt::LeftButton);

    QPointer<QMessageBox> box;
    QTRY_VERIFY_WITH_TIMEOUT((box = rig.content()->lossQuestion()), 10000);
    QTRY_VERIFY(box->isVisible());
    // The keys and the click below are the user's answer, given once the question has the keyboard
    // (until then keys would reach the editor's own Escape, under the question) and its own size. A
    // window counts as active while the window it stands over is, so that wait ends early; and the
    // window manager may first hand back the size the window was made at, which squashes its
    // buttons to nothing a click could hit.
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == box && box->size() == box->minimumSize(), 30000);
    QCOMPARE(HistoryFixture::read(rig.shot), before);  // nothing written while asking
    QVERIFY2(box->informativeText().contains(QStringLiteral("progressive")), qPrintable(box->informativeText()));
    QCOMPARE(box->textFormat(), Qt::PlainText);
    auto* copy = box->findChild<QPushButton*>(QStringLiteral("inPlaceLossSaveCopy"));
    auto* anyway = box->findChild<QPushButton*>(QStringLiteral("inPlaceLossSaveAnyway"));
    QVERIFY(copy && anyway);
    QCOMPARE(box->defaultButton(), copy);
    QVERIFY(!anyway->isDefault() && !anyway->autoDefault());
    QCOMPARE(box->escapeButton()->text(), QStringLiteral("Cancel"));
    if (qEnvironmentVariableIsSet("MARKUP_TEST_GRABS")) {
      AppSettings& settings = AppSettings::shared();
      const QString was = settings.uiTheme();
      for (const char* theme : {"modern", "classic", "folio", "performance", "essential", "terrace", "highContrast"}) {
        settings.setUiTheme(QString::fromLatin1(theme));
        QTest::qWait(200);
        box->grab().save(QStringLiteral("/tmp/loss-question-%1.png").arg(QString::fromLatin1(theme)));
      }
      settings.setUiTheme(was);
    }

    QPointer<RecentCapturePreviewContent> content(rig.content());
    // While asked, the Save is one a quit must wait for.
    QCOMPARE(PendingSaves::count(), 1);
    const QString renamed = rig.files.captures + "/Moved.jpg";
    if (answer.startsWith("rename")) {
      QVERIFY(QFile::rename(rig.shot, renamed));
      rig.manager.requestReconcile(true);
      QTRY_COMPARE_WITH_TIMEOUT(rig.manager.resolvedFileURL(rig.manager.events().first()).value_or(QString()),
                                renamed, 10000);
    }
    if (answer.startsWith("trash")) {
      QVERIFY(!rig.manager.moveToTrash(rig.manager.events().first()));
      QVERIFY(!QFileInfo::exists(rig.shot));
    }
    if (answer.endsWith("escape")) QTest::keyClick(box, Qt::Key_Escape);
    if (answer == "escape under") {
      // The X server's keyboard focus set on it directly, as a window manager's late grant does
      // (a manager may itself pass a click on it to the question).
      QWidget* under = rig.controller->window();
      QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {"windowfocus", "--sync", QString::number(under->winId())}), 0);
      QTRY_VERIFY_WITH_TIMEOUT(under->isActiveWindow(), 30000);
      QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {"key", "Escape"}), 0);
    }
    if (answer.endsWith("return") && box) QTest::keyClick(box, Qt::Key_Return);
    if (answer.endsWith("anyway") && box) QTest::mouseClick(anyway, Qt::LeftButton);
    if (answer == "close") {
      rig.controller->close();
      QTRY_VERIFY(!content);
    }
    if (answer == "quit") PendingSaves::settleForQuit();
    QTRY_VERIFY_WITH_TIMEOUT(!box, 30000);

    const QString copyPath = rig.files.captures + "/Shot-edited.jpg";
    if (outcome == "refused") {
      QTest::qWait(500);
      QTRY_COMPARE_WITH_TIMEOUT(PendingSaves::count(), 0, 10000);
      QVERIFY(!QFileInfo::exists(rig.shot));
      QVERIFY(!QFileInfo::exists(copyPath));
      QCOMPARE(QDir(rig.files.captures).entryList(QDir::Files | QDir::Hidden), QStringList());
      if (content && content->isVisible()) {
        QVERIFY(!content->isSavingScreenshot());
        QVERIFY(content->screenshotEditError());
      }
    } else if (outcome == "renamed in place") {
      QTRY_VERIFY_WITH_TIMEOUT(HistoryFixture::read(renamed) != before, 10000);
      QTRY_COMPARE_WITH_TIMEOUT(PendingSaves::count(), 0, 10000);
      QVERIFY(!QFileInfo::exists(rig.shot));
      QVERIFY(!QFileInfo::exists(copyPath));
    } else if (outcome == "renamed copy") {
      QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(rig.files.captures + "/Moved-edited.jpg"), 10000);
      QTRY_COMPARE_WITH_TIMEOUT(PendingSaves::count(), 0, 10000);
      QCOMPARE(HistoryFixture::read(renamed), before);
      QVERIFY(!QFileInfo::exists(rig.shot));
      QVERIFY(!QFileInfo::exists(copyPath));
    } else if (outcome == "nothing") {
      QTest::qWait(500);
      QCOMPARE(HistoryFixture::read(rig.shot), before);
      QVERIFY(!QFileInfo::exists(copyPath));
      // The edit is still there to save another way.
      QVERIFY(rig.editor());
      QCOMPARE(rig.editor()->document().objects().size(), 1);
      QVERIFY(!rig.content()->isSavingScreenshot());
    } else if (outcome == "copy") {
      QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(copyPath), 10000);
      QTRY_COMPARE_WITH_TIMEOUT(PendingSaves::count(), 0, 10000);
      QCOMPARE(HistoryFixture::read(rig.shot), before);
      // The copy carries the rectangle: pixels far from the original's along its stroke.
      const QImage written = QImage(copyPath).convertToFormat(QImage::Format_RGB32);
      const QImage original = QImage(rig.shot).convertToFormat(QImage::Format_RGB32);
      QCOMPARE(written.size(), original.size());
      int marked = 0;
      for (int y = 0; y < original.height(); ++y)
        for (int x = 0; x < original.width(); ++x) {
          const QRgb a = written.pixel(x, y), b = original.pixel(x, y);
          marked += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 150;
        }
      QVERIFY2(marked > 200, qPrintable(QString::number(marked)));
      QTRY_COMPARE(rig.manager.events().size(), 2);
    } else {
      QTRY_VERIFY_WITH_TIMEOUT(HistoryFixture::read(rig.shot) != before, 10000);
      QVERIFY(!QFileInfo::exists(copyPath));
    }
  }

  // A Save whose window closes before it could ask keeps the edit, as a copy beside the file,
  // wherever the file is by then.
  void aSaveThatWouldLoseSomethingWithNoWindowLeftIsWrittenAsACopy_data() {
    QTest::addColumn<bool>("renamed");
    QTest::newRow("in place") << false;
    QTest::newRow("renamed just before") << true;
  }
  void aSaveThatWouldLoseSomethingWithNoWindowLeftIsWrittenAsACopy() {
    QFETCH(bool, renamed);
    QRect text;
    PreviewWindowRig rig;
    QVERIFY(rig.openProgressiveJpeg(densityTaggedCapture(&text)));
    const QByteArray before = HistoryFixture::read(rig.shot);
    ScreenshotMarkupEditorView* editor = rig.startEditingWithARectangle();
    QVERIFY(editor);
    if (renamed) {
      const QString newName = rig.files.captures + "/Renamed.jpg";
      QVERIFY(QFile::rename(rig.shot, newName));
      rig.shot = newName;
    }
    QTest::mouseClick(editor->toolbar()->actionButton(QStringLiteral("square.and.arrow.down")), Qt::LeftButton);
    QPointer<RecentCapturePreviewContent> content(rig.content());
    rig.controller->close();
    QTRY_VERIFY(!content);
    const QString copyPath = rig.files.captures + (renamed ? "/Renamed-edited.jpg" : "/Shot-edited.jpg");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(copyPath), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(PendingSaves::count(), 0, 10000);
    QCOMPARE(HistoryFixture::read(rig.shot), before);
    QTRY_COMPARE(rig.manager.events().size(), 2);
  }

  // The crop's bottom bar taking a second row (Revert to Original appearing under a handle drag,
  // the output size shown) leaves the picture where it was on the screen, under the pointer.
  void thePictureStaysStillWhenTheCropBarChangesRows() {
    QImage capture(800, 500, QImage::Format_RGB32);
    for (int y = 0; y < capture.height(); ++y)
      for (int x = 0; x < capture.width(); ++x)
        capture.setPixel(x, y, qRgb(40 + x * 200 / 800, 40 + y * 200 / 500, (x * 7 + y * 3) % 256));
    PreviewWindowRig rig;
    QVERIFY(rig.open(capture));
    QWidget* window = rig.controller->window();
    ScreenshotMarkupEditorView* editor = rig.startEditing();
    QVERIFY(editor);
    QTest::keyClick(editor->canvas(), Qt::Key_K, Qt::ControlModifier);
    QTRY_VERIFY(editor->cropEditor() && editor->cropEditor()->isVisible());
    CropEditorView* crop = editor->cropEditor();
    CropAreaView* area = crop->cropArea();
    QTest::qWait(100);
    // What the screen shows of the picture's top left, which the drag below keeps inside the crop
    // (and clear of its thirds).
    const auto picture = [&] {
      return QRect(area->mapToGlobal(QPoint(0, 0)), area->size());
    };
    const auto shown = [&] {
      const QPoint at = area->mapToGlobal(QPoint(24, 24));
      return window->screen()->grabWindow(0, at.x(), at.y(), 60, 40).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QRect before = picture();
    const QImage seen = shown();
    const int barHeight = crop->height() - crop->cropArea()->parentWidget()->parentWidget()->height();

    const QRect handles = area->viewRect().toAlignedRect();
    drag(area, handles.bottomRight() - QPoint(1, 1), handles.bottomRight() - QPoint(160, 90));
    QTRY_VERIFY(crop->revertButton()->isVisible());
    QTest::qWait(100);
    if (qEnvironmentVariableIsSet("MARKUP_TEST_GRABS")) window->grab().save("/tmp/crop-bar-revert.png");
    QCOMPARE(picture(), before);
    QVERIFY(shown() == seen);
    QTest::mouseClick(crop->resizeOutputCheckBox(), Qt::LeftButton);
    QTRY_VERIFY(crop->outputWidthField()->isVisible());
    QTest::qWait(100);
    if (qEnvironmentVariableIsSet("MARKUP_TEST_GRABS")) window->grab().save("/tmp/crop-bar-output.png");
    QCOMPARE(picture(), before);
    QVERIFY(shown() == seen);
    QCOMPARE(crop->height() - crop->cropArea()->parentWidget()->parentWidget()->height(), barHeight);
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

  // Ctrl+K: what the crop keeps shows as it is, on the screen itself; a handle drag and a ratio
  // leave every control of the crop bars inside the window.
  void theCropShowsWhatItKeepsAndItsBarsStayInTheWindow() {
    QImage capture(800, 500, QImage::Format_RGB32);
    for (int y = 0; y < capture.height(); ++y)
      for (int x = 0; x < capture.width(); ++x)
        capture.setPixel(x, y, qRgb(40 + x * 200 / 800, 40 + y * 200 / 500, 120));
    PreviewWindowRig rig;
    QVERIFY(rig.open(capture));
    QWidget* window = rig.controller->window();
    QCOMPARE(window->size(), QSize(760, 620));
    ScreenshotMarkupEditorView* editor = rig.startEditing();
    QVERIFY(editor);
    QTest::keyClick(editor->canvas(), Qt::Key_K, Qt::ControlModifier);
    QTRY_VERIFY(editor->cropEditor() && editor->cropEditor()->isVisible());
    CropEditorView* crop = editor->cropEditor();
    CropAreaView* area = crop->cropArea();
    QTRY_VERIFY(area->zoomScale() < 1);

    // The X server's pixels inside the crop rectangle against the capture scaled as shown, less
    // a margin for the border and handles.
    const auto meanDifference = [&] {
      const QRect inside = area->viewRect().toAlignedRect().adjusted(14, 14, -14, -14);
      const QPoint origin = area->mapToGlobal(inside.topLeft());
      const QImage shown = window->screen()
                               ->grabWindow(0, origin.x(), origin.y(), inside.width(), inside.height())
                               .toImage()
                               .convertToFormat(QImage::Format_RGB32);
      const QImage scaled = capture.scaled(area->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      if (shown.size() != inside.size()) return 255.0;
      double sum = 0;
      for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
          const QRgb a = shown.pixel(x, y), b = scaled.pixel(inside.x() + x, inside.y() + y);
          sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
      return sum / (3.0 * shown.width() * shown.height());
    };
    QTRY_VERIFY2_WITH_TIMEOUT(meanDifference() < 8,
                              qPrintable(QStringLiteral("mean difference %1").arg(meanDifference())), 5000);
    if (qEnvironmentVariableIsSet("MARKUP_TEST_GRABS")) window->grab().save("/tmp/crop-open.png");

    const QRect handles = area->viewRect().toAlignedRect();
    drag(area, handles.bottomRight() - QPoint(1, 1), handles.bottomRight() - QPoint(160, 90));
    QTRY_VERIFY(!crop->model().isFullImage());
    CropToolbar* toolbar = crop->toolbar();
    toolbar->rebuildMenu();
    QAction* square = nullptr;
    for (QAction* action : toolbar->presetMenu()->actions())
      if (action->text() == QStringLiteral("1 : 1 (Square)")) square = action;
    QVERIFY(square);
    square->trigger();
    QTRY_COMPARE(toolbar->presetButton()->text(), QStringLiteral("1 : 1 (Square)"));
    QTRY_VERIFY(crop->revertButton()->isVisible());
    QTest::mouseClick(crop->resizeOutputCheckBox(), Qt::LeftButton);
    QTRY_VERIFY(crop->outputWidthField()->isVisible());
    QTest::qWait(50);  // the layout settles a turn later
    if (qEnvironmentVariableIsSet("MARKUP_TEST_GRABS")) window->grab().save("/tmp/crop-square.png");
    QVERIFY2(fullyShown(toolbar->applyButton()),
             qPrintable(QStringLiteral("Apply at %1,%2 %3x%4 in a window %5 wide")
                            .arg(toolbar->applyButton()->mapTo(window, QPoint()).x())
                            .arg(toolbar->applyButton()->mapTo(window, QPoint()).y())
                            .arg(toolbar->applyButton()->width())
                            .arg(toolbar->applyButton()->height())
                            .arg(window->width())));
    QList<QWidget*> controls;
    for (QWidget* control : crop->findChildren<QWidget*>())
      if (qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control))
        if (control->isVisibleTo(window)) controls << control;
    QVERIFY(controls.size() >= 12);
    for (QWidget* control : controls)
      QVERIFY2(fullyShown(control), qPrintable(control->objectName() + QLatin1Char(' ') + control->toolTip()));
    // To look at: the crop mode in every interface theme.
    if (qEnvironmentVariableIsSet("MARKUP_TEST_GRABS")) {
      AppSettings& settings = AppSettings::shared();
      const QString was = settings.uiTheme();
      for (const char* theme : {"modern", "classic", "folio", "performance", "essential", "terrace", "highContrast"}) {
        settings.setUiTheme(QString::fromLatin1(theme));
        QTest::qWait(200);
        window->grab().save(QStringLiteral("/tmp/crop-%1.png").arg(QString::fromLatin1(theme)));
      }
      settings.setUiTheme(was);
    }
  }
};

QUILLORA_TEST_MAIN(PreviewSheetMarkupSessionTest)
#include "test_preview_sheet_markup_session.moc"
