#include "platform/testing/test_registry.h"

#include "guide_windows/views/guide_window_chrome.h"
#include "guide_windows/views/guide_window_controller.h"
#include "history/log_manager.h"
#include "history/tests/fixtures/history_fixture.h"
#include "history_windows/capture_history_sheet_contents.h"
#include "history_windows/recent_capture_preview_content.h"
#include "markup/annotation_document.h"
#include "markup/redaction_mode.h"
#include "markup/views/annotation_canvas.h"
#include "markup/views/annotation_toolbar.h"
#include "markup/views/recent_capture_preview_markup.h"
#include "markup/views/screenshot_markup_editor_view.h"
#include "markup_test_support.h"
#include "platform/foundation/pending_saves.h"
#include "platform/foundation/scheduler.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace RedactionEmbeddedPictures {

using MarkupTestSupport::ocrText;

const QString kWord = QStringLiteral("PASSWORD");

QString run(const QString& program, const QStringList& arguments) {
  QProcess tool;
  tool.setProcessChannelMode(QProcess::MergedChannels);
  tool.start(program, arguments);
  if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
    return QStringLiteral("(%1 failed) ").arg(program) + QString::fromUtf8(tool.readAll());
  return QString::fromUtf8(tool.readAll()).trimmed();
}
QString exiftool(const QStringList& arguments) {
  return run(QStringLiteral("/usr/bin/exiftool"), QStringList{"-q", "-q", "-n", "-overwrite_original"} + arguments);
}

// Every picture the file holds but its first page: its further pages, and every binary value
// exiftool extracts that is a picture (thumbnails, previews, XMP images).
QList<QImage> furtherPictures(const QString& file) {
  QList<QImage> found;
  QImageReader pages(file);
  for (int page = 1; page < pages.imageCount(); ++page) {
    QImageReader reader(file);
    if (reader.jumpToImage(page)) found << reader.read().convertToFormat(QImage::Format_RGB32);
  }
  QProcess list;
  list.start(QStringLiteral("/usr/bin/exiftool"), {"-a", "-s", "-s", "-G1", file});
  list.waitForFinished(60000);
  for (const QString& line : QString::fromUtf8(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
    if (!line.contains(QStringLiteral("(Binary data"))) continue;
    const QString tag = line.section(':', 0, 0).remove('[').replace(']', ':').simplified().remove(' ');
    QProcess extract;
    extract.start(QStringLiteral("/usr/bin/exiftool"), {"-a", "-b", "-" + tag, file});
    extract.waitForFinished(60000);
    const QImage image = QImage::fromData(extract.readAllStandardOutput());
    if (!image.isNull()) found << image.convertToFormat(QImage::Format_RGB32);
  }
  return found;
}

// The mean difference of a colour sample between `a` and `b` inside `area`, `a` first scaled to
// `b`'s size.
double difference(const QImage& a, const QImage& b, const QRect& area) {
  const QImage scaled = a.scaled(b.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
  const QImage other = b.convertToFormat(QImage::Format_RGB32);
  qint64 sum = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb p = scaled.pixel(x, y), q = other.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  return double(sum) / (3.0 * area.width() * area.height());
}

QRect darkBounds(const QImage& image) {
  QRect found;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 40) found |= QRect(x, y, 1, 1);
  return found;
}

void drag(QWidget* target, QPoint from, QPoint to) {
  QTest::mousePress(target, Qt::LeftButton, {}, from);
  for (int step = 1; step <= 8; ++step) QTest::mouseMove(target, from + (to - from) * step / 8);
  QTest::mouseRelease(target, Qt::LeftButton, {}, to);
}

// A blur drawn in the editor over words and saved through its own Save or Save Copy hides them
// in every picture the written file holds: its pages, its thumbnails and previews.
class RedactionEmbeddedPicturesSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    QVERIFY2(QFileInfo::exists("/usr/bin/tesseract") && QFileInfo::exists("/usr/bin/exiftool"),
             "tesseract-ocr and libimage-exiftool-perl are needed");
    RecentCapturePreviewMarkup::install();
  }
  void cleanup() {
    const auto open = GuideWindowController::openControllers();
    for (GuideWindowController* controller : open) controller->close();
    QTRY_VERIFY(GuideWindowController::openControllers().isEmpty());
  }

  void aBlurHidesItsWordsInEveryPictureOfTheSavedFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("how");  // how the file keeps a small copy of its picture
    QTest::addColumn<bool>("asCopy");
    for (const bool asCopy : {false, true}) {
      const QString door = asCopy ? QStringLiteral(", Save Copy") : QStringLiteral(", Save");
      QTest::newRow(qPrintable("TIFF, reduced-resolution page" + door)) << "Scan.tif" << "reduced page" << asCopy;
      // As ImageMagick writes a thumbnail given as a further picture: a page like any other.
      QTest::newRow(qPrintable("TIFF, smaller copy as a page of its own" + door)) << "Scan.tif" << "copy page" << asCopy;
      QTest::newRow(qPrintable("PNG, XMP thumbnail" + door)) << "Shot.png" << "xmp" << asCopy;
      QTest::newRow(qPrintable("JPEG, EXIF thumbnail" + door)) << "Shot.jpg" << "exif" << asCopy;
    }
  }
  void aBlurHidesItsWordsInEveryPictureOfTheSavedFile() {
    QFETCH(QString, name);
    QFETCH(QString, how);
    QFETCH(bool, asCopy);
    HistoryFixture files;
    QTemporaryDir work;
    const QString shot = files.captures + "/" + name;
    const QString big = work.filePath("big.png"), thumb = work.filePath("thumb.jpg");
    const QString convert = QStringLiteral("/usr/bin/convert");
    QCOMPARE(run(convert, {"-size", "900x300", "xc:white", "-font", "DejaVu-Sans", "-pointsize", "72", "-fill", "black",
                           "-annotate", "+40+180", kWord, "PNG24:" + big}),
             QString());
    QCOMPARE(run(convert, {big, "-resize", "300x100", thumb}), QString());
    if (how == "reduced page" || how == "copy page") {
      QCOMPARE(run(convert, {big, "(", big, "-resize", "300x100", ")", "-type", "TrueColor", "-compress", "lzw", shot}),
               QString());
      if (how == "reduced page") QCOMPARE(exiftool({"-IFD1:SubfileType=1", shot}), QString());
    } else if (how == "xmp") {
      QVERIFY(QFile::copy(big, shot));
      QCOMPARE(exiftool({"-XMP-xmp:ThumbnailImage<=" + thumb, "-XMP-xmp:ThumbnailFormat=JPEG",
                         "-XMP-xmp:ThumbnailWidth=300", "-XMP-xmp:ThumbnailHeight=100", shot}),
               QString());
    } else {
      QCOMPARE(run(convert, {big, "-quality", "90", shot}), QString());
      QCOMPARE(exiftool({"-ThumbnailImage<=" + thumb, shot}), QString());
    }
    const QImage original = QImage(big).convertToFormat(QImage::Format_RGB32);
    const QRect words = darkBounds(original);
    QVERIFY(!words.isEmpty());
    // The original's small copies show the words, and are nearer the original than a blur there.
    const QList<QImage> before = furtherPictures(shot);
    QVERIFY2(!before.isEmpty(), "the original holds no copy of its picture");
    for (const QImage& picture : before)
      QVERIFY2(ocrText(picture.scaled(picture.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)).contains(kWord),
               "the original's copy cannot be read");

    LogManager manager{files.store, files.access(), Scheduler::main()};
    const auto event = manager.addEvent(shot, LogManager::EventType::screenshot);
    QVERIFY(event);
    CaptureHistorySheetContents::registerContents([&manager]() -> LogManager& { return manager; });
    GuideWindowController* controller = GuideWindowController::show(
        GuideWindowID::capturePreview, GuideWindowPayload{GuideWindowPayload::Case::capturePreview, *event});
    QVERIFY(controller && QTest::qWaitForWindowExposed(controller->window()));
    const auto content = [&] { return controller->window()->findChild<RecentCapturePreviewContent*>(); };
    QTRY_VERIFY_WITH_TIMEOUT(content() && !content()->screenshotImage().isNull(), 10000);
    const auto editor = [&] { return controller->window()->findChild<ScreenshotMarkupEditorView*>(); };
    QTest::mouseClick(controller->chrome()->editControl(), Qt::LeftButton);
    QTRY_VERIFY(editor() && editor()->canvas() && editor()->canvas()->isVisible());
    QTest::qWait(50);  // the first fit follows the first layout
    AnnotationCanvas* canvas = editor()->canvas();
    const QRect shown = darkBounds(canvas->grab().toImage());
    QVERIFY2(!shown.isEmpty(), "the words are not on screen");
    QTest::mouseClick(editor()->toolbar()->toolButton(AnnotationTool::pixelate), Qt::LeftButton);
    QWidget* picker = nullptr;
    QTRY_VERIFY((picker = editor()->toolbar()->findChild<QWidget*>(QStringLiteral("redactionModePicker"))));
    const QList<QAbstractButton*> segments = picker->findChildren<QAbstractButton*>();
    QVERIFY(segments.size() > 1);
    QTest::mouseClick(segments.at(1), Qt::LeftButton);
    QTRY_COMPARE(editor()->toolbar()->state().redactionMode, RedactionMode::blur);
    drag(canvas, shown.topLeft() - QPoint(6, 6), shown.bottomRight() + QPoint(7, 7));
    QCOMPARE(editor()->document().objects().size(), 1);

    const QString copy = files.captures + "/" + QFileInfo(name).completeBaseName() + "-edited." + QFileInfo(name).suffix();
    const QByteArray unedited = HistoryFixture::read(shot);
    QTest::mouseClick(editor()->toolbar()->actionButton(asCopy ? QStringLiteral("square.and.arrow.down.on.square")
                                                               : QStringLiteral("square.and.arrow.down")),
                      Qt::LeftButton);
    const QString written = asCopy ? copy : shot;
    if (asCopy) QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(copy), 20000);
    else QTRY_VERIFY_WITH_TIMEOUT(HistoryFixture::read(shot) != unedited, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(PendingSaves::count(), 0, 20000);
    if (asCopy) QCOMPARE(HistoryFixture::read(shot), unedited);

    const QImage page = QImage(written).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(page.size(), original.size());
    QVERIFY2(!ocrText(page).contains(kWord), "the first page");
    const QList<QImage> after = furtherPictures(written);
    // What is redrawn stays, at its own size: a page, or a thumbnail.
    QCOMPARE(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i) {
      const QImage& picture = after.at(i);
      QCOMPARE(picture.size(), before.at(i).size());
      QVERIFY2(!ocrText(picture.scaled(picture.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)).contains(kWord),
               qPrintable(QStringLiteral("picture %1 of %2").arg(i + 1).arg(after.size())));
      // Over the words it shows the blur, not the words: nearer the saved page than the original.
      const double toSaved = difference(picture, page, words), toOriginal = difference(picture, original, words);
      QVERIFY2(toSaved < toOriginal,
               qPrintable(QStringLiteral("picture %1: %2 from the edit, %3 from the original").arg(i + 1).arg(toSaved).arg(toOriginal)));
      const double unredacted = difference(before.at(i), original, words);
      QVERIFY2(unredacted < difference(before.at(i), page, words), "the check tells the two apart");
    }
  }
};

}  // namespace RedactionEmbeddedPictures

QUILLORA_TEST_MAIN(RedactionEmbeddedPictures::RedactionEmbeddedPicturesSessionTest)
#include "test_redaction_embedded_pictures_session.moc"
