#include "platform/testing/test_registry.h"

#include "guide_windows/views/guide_window_chrome.h"
#include "guide_windows/views/guide_window_controller.h"
#include "history/log_manager.h"
#include "history/tests/fixtures/history_fixture.h"
#include "history_windows/capture_history_sheet_contents.h"
#include "history_windows/recent_capture_preview_content.h"
#include "markup/annotation_document.h"
#include "markup/redaction_mode.h"
#include "markup/png_text_chunks.h"
#include "markup/views/annotation_canvas.h"
#include "markup/views/annotation_toolbar.h"
#include "markup/views/recent_capture_preview_markup.h"
#include "markup/views/screenshot_markup_editor_view.h"
#include "markup_test_support.h"
#include "platform/foundation/pending_saves.h"
#include "platform/foundation/scheduler.h"

#include <QAbstractButton>
#include <QColorSpace>
#include <QMessageBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QRegularExpression>
#include <QtEndian>

#include <zlib.h>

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

// Opens `event` in the preview window's editor and blurs over the dark words of its picture with
// the editor's own tool, as a user does; the editor, or none when a step failed (said by QTest).
ScreenshotMarkupEditorView* blurTheWordsInTheEditor(const LogManager::LogEvent& event, GuideWindowController** opened) {
  GuideWindowController* controller = GuideWindowController::show(
      GuideWindowID::capturePreview, GuideWindowPayload{GuideWindowPayload::Case::capturePreview, event});
  *opened = controller;
  if (!controller || !QTest::qWaitForWindowExposed(controller->window())) return nullptr;
  const auto content = [&] { return controller->window()->findChild<RecentCapturePreviewContent*>(); };
  if (!QTest::qWaitFor([&] { return content() && !content()->screenshotImage().isNull(); }, 10000)) return nullptr;
  const auto editor = [&] { return controller->window()->findChild<ScreenshotMarkupEditorView*>(); };
  QTest::mouseClick(controller->chrome()->editControl(), Qt::LeftButton);
  if (!QTest::qWaitFor([&] { return editor() && editor()->canvas() && editor()->canvas()->isVisible(); }, 5000)) return nullptr;
  QTest::qWait(50);  // the first fit follows the first layout
  AnnotationCanvas* canvas = editor()->canvas();
  const QRect shown = darkBounds(canvas->grab().toImage());
  if (shown.isEmpty()) return nullptr;
  QTest::mouseClick(editor()->toolbar()->toolButton(AnnotationTool::pixelate), Qt::LeftButton);
  QWidget* picker = nullptr;
  if (!QTest::qWaitFor([&] { return (picker = editor()->toolbar()->findChild<QWidget*>(QStringLiteral("redactionModePicker"))); }, 5000))
    return nullptr;
  const QList<QAbstractButton*> segments = picker->findChildren<QAbstractButton*>();
  if (segments.size() < 2) return nullptr;
  QTest::mouseClick(segments.at(1), Qt::LeftButton);
  if (!QTest::qWaitFor([&] { return editor()->toolbar()->state().redactionMode == RedactionMode::blur; }, 5000)) return nullptr;
  drag(canvas, shown.topLeft() - QPoint(6, 6), shown.bottomRight() + QPoint(7, 7));
  return editor()->document().objects().size() == 1 ? editor() : nullptr;
}

// `shot` recorded in the history of `files` and shown in the preview window's editor, its words
// blurred there; no editor when a step failed.
struct BlurredInTheEditor {
  LogManager manager;
  GuideWindowController* controller = nullptr;
  ScreenshotMarkupEditorView* editor = nullptr;

  BlurredInTheEditor(const HistoryFixture& files, const QString& shot) : manager{files.store, files.access(), Scheduler::main()} {
    const auto event = manager.addEvent(shot, LogManager::EventType::screenshot);
    if (!event) return;
    CaptureHistorySheetContents::registerContents([this]() -> LogManager& { return manager; });
    editor = blurTheWordsInTheEditor(*event, &controller);
  }
};

// A gzip or zlib stream inflated (gzip -dc); empty when it is none.
QByteArray inflated(const QByteArray& stream) {
  z_stream z{};
  if (inflateInit2(&z, 15 + 32) != Z_OK) return {};
  QByteArray out(64 << 20, Qt::Uninitialized);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
  z.avail_in = uInt(stream.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  const bool ended = inflate(&z, Z_FINISH) == Z_STREAM_END;
  out.resize(qsizetype(z.total_out));
  inflateEnd(&z);
  return ended ? out : QByteArray();
}

// Every picture a carver finds in `bytes` beyond the file's own at its start: a JPEG or PNG at
// any offset, inside the text a PNG keeps compressed, and inside any long run of base64 (an XMP
// packet's "&#xA;" line breaks taken out), gzipped or not.
QList<QImage> carvedPictures(const QByteArray& bytes, int depth = 0) {
  QList<QImage> found;
  if (depth > 2) return found;
  if (depth > 0 && (bytes.startsWith("\x1f\x8b") || bytes.startsWith("\x78\x9c") || bytes.startsWith("\x78\xda")))
    found << carvedPictures(inflated(bytes), depth + 1);
  for (const QByteArray& signature : {QByteArray("\xff\xd8\xff"), QByteArray("\x89PNG\r\n\x1a\n")})
    for (qsizetype at = bytes.indexOf(signature, depth == 0 ? 1 : 0); at >= 0; at = bytes.indexOf(signature, at + 1))
      if (const QImage image = QImage::fromData(bytes.mid(at)); !image.isNull()) found << image;
  if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
    for (qsizetype at = 8; at + 12 <= bytes.size();) {
      const qsizetype length = qFromBigEndian<quint32>(bytes.constData() + at);
      const QByteArray type = bytes.mid(at + 4, 4), data = bytes.mid(at + 8, length);
      const qsizetype keyword = data.indexOf('\0');
      qsizetype deflated = -1;
      if (type == "zTXt" || type == "iCCP") deflated = keyword + 2;
      if (type == "iTXt" && keyword >= 0 && data.at(keyword + 1) == 1)
        deflated = data.indexOf('\0', data.indexOf('\0', keyword + 3) + 1) + 1;
      QByteArray hint(4, '\0');
      qToBigEndian(quint32(length * 8), hint.data());
      if (deflated > 0) found << carvedPictures(qUncompress(hint + data.mid(deflated)), depth + 1);
      at += 12 + length;
    }
  QByteArray text = bytes;
  for (const QByteArray& lineBreak : {QByteArray("&#xA;"), QByteArray("&#10;"), QByteArray("&#13;")}) text.replace(lineBreak, "");
  static const QRegularExpression base64(QStringLiteral("[A-Za-z0-9+/=\\s]{200,}"));
  for (auto match = base64.globalMatch(QString::fromLatin1(text)); match.hasNext();) {
    const QByteArray run = match.next().captured().toLatin1().simplified().replace(" ", "");
    found << carvedPictures(QByteArray::fromBase64(run), depth + 1);
  }
  return found;
}

// The pages of a TIFF as libtiff's tiffsplit cuts them, each read back by ImageMagick; an
// unreadable page is said in `problems`.
QList<QImage> splitPages(const QString& file, QStringList* problems) {
  QList<QImage> pages;
  QTemporaryDir folder;
  run(QStringLiteral("/usr/bin/tiffsplit"), {file, folder.filePath("page-")});
  for (const QString& name : QDir(folder.path()).entryList({"page-*.tif"}, QDir::Files, QDir::Name)) {
    const QString page = folder.filePath(name), png = folder.filePath(name + ".png");
    const QString read = run(QStringLiteral("/usr/bin/tiffinfo"), {"-D", page});
    if (read.contains("Error") || read.contains("Bad code") || read.contains("failed")) *problems << name + ": " + read.left(300);
    if (!run(QStringLiteral("/usr/bin/convert"), {page, png}).isEmpty() || QImage(png).isNull()) *problems << name + ": ImageMagick";
    pages << QImage(png).convertToFormat(QImage::Format_RGB32);
  }
  return pages;
}

// Every picture the file holds: its pages (tiffsplit's for a TIFF), the binary values exiftool
// takes out, and what a carver finds.
QList<QImage> everyPictureIn(const QString& file, QStringList* problems) {
  QList<QImage> found;
  if (file.endsWith(".tif")) found << splitPages(file, problems);
  else found << QImage(file).convertToFormat(QImage::Format_RGB32);
  found << furtherPictures(file).mid(QImageReader(file).imageCount() - 1);
  found << carvedPictures(HistoryFixture::read(file));
  return found;
}

bool showsTheSecret(const QImage& picture) {
  const QImage readable = picture.width() < 1000 ? picture.scaled(picture.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                                 : picture;
  const QString text = ocrText(readable);
  return text.contains(QStringLiteral("SECRET")) || text.contains(QStringLiteral("7Q4X"));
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

    BlurredInTheEditor blurred(files, shot);
    ScreenshotMarkupEditorView* editor = blurred.editor;
    QVERIFY2(editor, "the words could not be blurred in the editor");

    const QString copy = files.captures + "/" + QFileInfo(name).completeBaseName() + "-edited." + QFileInfo(name).suffix();
    const QByteArray unedited = HistoryFixture::read(shot);
    QTest::mouseClick(editor->toolbar()->actionButton(asCopy ? QStringLiteral("square.and.arrow.down.on.square")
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
  // Files other programs saved over: a scanner's TIFF with copies of its picture as further pages
  // in every shape, a camera app's JPEG with pictures where EXIF readers seldom look, an image
  // editor's PNG with a picture in its text. After a blur over the words and a Save (Save Anyway
  // when asked) or Save Copy, no picture the file holds shows them, whoever looks (tiffsplit,
  // exiftool, a carver); what the question named is gone, and what it did not name is kept.
  void aBlurLeavesNoPictureOfItsWordsInFilesOtherProgramsMade_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("asCopy");
    QTest::addColumn<QStringList>("asked");  // what the question names; nothing: no question
    const QStringList none;
    QTest::newRow("TIFF, letterboxed reduced copy as page 3") << "Scan.tif" << "letterboxed" << false << none;
    QTest::newRow("TIFF, letterboxed reduced copy as page 3, Save Copy") << "Scan.tif" << "letterboxed" << true << none;
    QTest::newRow("TIFF, unmarked grey copy as page 2") << "Scan.tif" << "grey copy" << false << none;
    // As `-extent` leaves it by default: in the top left corner of a white square.
    QTest::newRow("TIFF, reduced copy in a corner as page 2") << "Scan.tif" << "corner copy" << false << none;
    QTest::newRow("TIFF, reduced copy with red and blue swapped as page 2") << "Scan.tif" << "swapped copy" << false << none;
    QTest::newRow("TIFF, 1-bit reduced copy as page 2") << "Scan.tif" << "1-bit copy" << false << none;
    QTest::newRow("TIFF, inverted page 2") << "Scan.tif" << "inverted" << false << QStringList{"page 2"};
    QTest::newRow("TIFF, 1-bit Group 4 page 2") << "Scan.tif" << "1-bit page" << false << QStringList{"page 2"};
    QTest::newRow("TIFF, full-size duplicate page 2") << "Scan.tif" << "duplicate" << false << QStringList{"page 2"};
    QTest::newRow("TIFF, thumbnail first, the picture as page 2") << "Scan.tif" << "thumbnail first" << false
                                                                  << QStringList{"page 2"};
    QTest::newRow("JPEG, picture in EXIF's first directory") << "Shot.jpg" << "exif ifd0" << false << QStringList{"EXIF"};
    QTest::newRow("JPEG, picture in EXIF's first directory, Save Copy") << "Shot.jpg" << "exif ifd0" << true << none;
    QTest::newRow("JPEG, stray picture inside EXIF") << "Shot.jpg" << "exif stray" << false << QStringList{"EXIF"};
    QTest::newRow("TIFF, base64 picture in its artist") << "Scan.tif" << "artist" << false << QStringList{"\u201cArtist\u201d"};
    QTest::newRow("JPEG, base64 picture in its EXIF user comment") << "Shot.jpg" << "user comment" << false
                                                                   << QStringList{"EXIF entries (0x9286)"};
    QTest::newRow("JPEG, picture inside its colour profile") << "Shot.jpg" << "profile" << false
                                                             << QStringList{"its colour profile"};
    QTest::newRow("JPEG, comment") << "Shot.jpg" << "comment" << false << QStringList{"its comment"};
    QTest::newRow("PNG, picture inside its colour profile") << "Shot.png" << "profile" << false
                                                            << QStringList{"its colour profile"};
    QTest::newRow("PNG, base64 JPEG in tEXt") << "Shot.png" << "tEXt" << false << QStringList{"\u201cPreview\u201d"};
    // As `gzip -c thumb.jpg | base64` makes it.
    QTest::newRow("PNG, base64 of a gzipped JPEG in tEXt") << "Shot.png" << "gzip tEXt" << false
                                                           << QStringList{"\u201cPreview\u201d"};
    QTest::newRow("PNG, base64 JPEG in compressed iTXt") << "Shot.png" << "iTXt" << false << QStringList{"\u201cPreview\u201d"};
    QTest::newRow("PNG, XMP under a keyword with a trailing space") << "Shot.png" << "xmp keyword" << false
                                                                    << QStringList{"\u201cXML:com.adobe.xmp \u201d"};
  }
  void aBlurLeavesNoPictureOfItsWordsInFilesOtherProgramsMade() {
    QFETCH(QString, name);
    QFETCH(QString, how);
    QFETCH(bool, asCopy);
    QFETCH(QStringList, asked);
    QVERIFY2(QFileInfo::exists("/usr/bin/tiffsplit") && QFileInfo::exists("/usr/bin/tiffcp"), "libtiff-tools is needed");
    HistoryFixture files;
    QTemporaryDir work;
    const QString shot = files.captures + "/" + name;
    const QString convert = QStringLiteral("/usr/bin/convert"), tiffcp = QStringLiteral("/usr/bin/tiffcp");
    const QString secret = work.filePath("secret.png"), thumb = work.filePath("thumb.jpg"), other = work.filePath("other.tif");
    // In colour: a grey or 1-bit copy of it is far from it in every colour.
    QCOMPARE(run(convert, {"-size", "1200x400", "xc:#f0c060", "-font", "DejaVu-Sans", "-pointsize", "110", "-fill", "#101060",
                           "-annotate", "+40+250", "SECRET-7Q4X", "PNG24:" + secret}),
             QString());
    QCOMPARE(run(convert, {secret, "-resize", "400x133!", "-quality", "85", thumb}), QString());
    // A page of its own: another picture, kept exactly as it is.
    QCOMPARE(run(convert, {"-size", "1200x400", "gradient:#336699-#99ccff", "-font", "DejaVu-Sans", "-pointsize", "60",
                           "-fill", "#802020", "-annotate", "+620+120", "Second page", "-type", "TrueColor", "-depth", "8",
                           "-compress", "lzw", other}),
             QString());
    const auto page = [&](const QString& file, const QStringList& how) {
      QCOMPARE(run(convert, QStringList{secret} + how + QStringList{file}), QString());
    };
    const QStringList colour{"-type", "TrueColor", "-depth", "8", "-compress", "lzw"};
    const QStringList bilevel{"-monochrome", "-type", "Bilevel", "-depth", "1", "-compress", "Group4"};
    const QString first = work.filePath("first.tif"), second = work.filePath("second.tif");
    if (name.endsWith(".tif")) page(first, colour);
    if (how == "letterboxed") {
      page(second, QStringList{"-resize", "400x400", "-background", "black", "-gravity", "center", "-extent", "400x400"} + colour);
      QCOMPARE(run(tiffcp, {first, other, second, shot}), QString());
      QCOMPARE(exiftool({"-IFD2:SubfileType=1", shot}), QString());
    } else if (how == "grey copy") {
      page(second, {"-resize", "400x133!", "-colorspace", "Gray", "-depth", "8", "-compress", "lzw"});
    } else if (how == "corner copy") {
      page(second, QStringList{"-resize", "400x400", "-extent", "400x400"} + colour);
    } else if (how == "swapped copy") {
      page(second, QStringList{"-resize", "400x133!", "-separate", "-swap", "0,2", "-combine"} + colour);
    } else if (how == "artist") {
      QVERIFY(QFile::copy(first, shot));
      QCOMPARE(exiftool({"-IFD0:Artist=" + HistoryFixture::read(thumb).toBase64(), "-IFD0:Copyright=Kept copyright", shot}),
               QString());
    } else if (how == "1-bit copy") {
      page(second, QStringList{"-resize", "400x133!"} + bilevel);
    } else if (how == "inverted") {
      page(second, QStringList{"-negate"} + colour);
    } else if (how == "1-bit page") {
      page(second, bilevel);
    } else if (how == "duplicate") {
      QVERIFY(QFile::copy(first, second));
    } else if (how == "thumbnail first") {
      QVERIFY(QFile::remove(first));
      page(first, QStringList{"-resize", "400x133!"} + colour);
      page(second, colour);
    } else if (name.endsWith(".jpg")) {
      QCOMPARE(run(convert, {secret, "-quality", "90", shot}), QString());
      if (how == "comment") QCOMPARE(exiftool({"-Comment=Scanned at the front desk", shot}), QString());
      else QCOMPARE(exiftool({"-Artist=Kept artist", shot}), QString());
      if (how == "user comment") QCOMPARE(exiftool({"-UserComment=" + HistoryFixture::read(thumb).toBase64(), shot}), QString());
      QByteArray bytes = HistoryFixture::read(shot);
      const qsizetype exif = bytes.indexOf(QByteArray("Exif\0\0", 6)) - 4;
      if (how == "profile") {
        // A colour profile with a picture after what it says its size is, where readers do not look.
        const QByteArray profile = QColorSpace(QColorSpace::SRgb).iccProfile() + HistoryFixture::read(thumb);
        QByteArray app2("\xff\xe2", 2);
        const quint16 length = quint16(2 + 14 + profile.size());
        app2.append(char(length >> 8)).append(char(length & 0xff)).append("ICC_PROFILE\0\1\1", 14).append(profile);
        bytes.insert(exif, app2);
      }
      if (how == "exif ifd0") {
        // Little-endian: the first directory holds the artist and a JPEG by where it is and its length.
        QByteArray tiff("II*\0\x08\0\0\0", 8);
        const auto u16 = [&](quint32 v) { tiff.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
        const auto u32 = [&](quint32 v) { u16(v & 0xffff), u16(v >> 16); };
        const QByteArray artist("Kept artist\0", 12), jpeg = HistoryFixture::read(thumb);
        constexpr quint32 kArtist = 8 + 2 + 3 * 12 + 4, kJpeg = kArtist + 12;
        u16(3);
        u16(0x013b), u16(2), u32(quint32(artist.size())), u32(kArtist);
        u16(0x0201), u16(4), u32(1), u32(kJpeg);
        u16(0x0202), u16(4), u32(1), u32(quint32(jpeg.size()));
        u32(0);
        tiff += artist + jpeg;
        QByteArray app1("\xff\xe1", 2);
        const quint16 length = quint16(2 + 6 + tiff.size());
        app1.append(char(length >> 8)).append(char(length & 0xff)).append("Exif\0\0", 6).append(tiff);
        const qsizetype oldLength = qFromBigEndian<quint16>(bytes.constData() + exif + 2);
        bytes.replace(exif, 2 + oldLength, app1);
      } else if (how == "exif stray") {
        // A JPEG after the EXIF's own data, inside its segment, that no entry refers to.
        const qsizetype oldLength = qFromBigEndian<quint16>(bytes.constData() + exif + 2);
        const QByteArray jpeg = HistoryFixture::read(thumb);
        bytes.insert(exif + 2 + oldLength, jpeg);
        const quint16 length = quint16(oldLength + jpeg.size());
        bytes[exif + 2] = char(length >> 8);
        bytes[exif + 3] = char(length & 0xff);
      }
      QFile file(shot);
      QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      QCOMPARE(file.write(bytes), bytes.size());
    } else {
      QVERIFY(QFile::copy(secret, shot));
      QByteArray bytes = HistoryFixture::read(shot);
      const QByteArray base64 = HistoryFixture::read(thumb).toBase64();
      QByteArray chunks = PngTextChunks::chunk("tEXt", QByteArray("Title\0Kept title", 16));
      if (how == "tEXt") chunks += PngTextChunks::chunk("tEXt", "Preview" + QByteArray(1, '\0') + base64);
      if (how == "gzip tEXt") {
        QProcess gzip;
        gzip.setStandardInputFile(thumb);
        gzip.start(QStringLiteral("/usr/bin/gzip"), {"-c"});
        QVERIFY(gzip.waitForFinished(30000) && gzip.exitCode() == 0);
        chunks += PngTextChunks::chunk("tEXt", "Preview" + QByteArray(1, '\0') + gzip.readAllStandardOutput().toBase64());
      }
      if (how == "iTXt") chunks += PngTextChunks::chunk("iTXt", "Preview" + QByteArray("\0\1\0\0\0", 5) + qCompress(base64).mid(4));
      if (how == "profile") {
        const QByteArray profile = QColorSpace(QColorSpace::SRgb).iccProfile() + HistoryFixture::read(thumb);
        bytes.insert(8 + 25, PngTextChunks::chunk("iCCP", QByteArray("sRGB\0\0", 6) + qCompress(profile).mid(4)));
      }
      if (how == "xmp keyword") {
        QByteArray wrapped;
        for (qsizetype at = 0; at < base64.size(); at += 76) wrapped += base64.mid(at, 76) + "&#xA;";
        const QByteArray xmp =
            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
            "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
            "xmlns:xmpGImg=\"http://ns.adobe.com/xap/1.0/g/img/\"><xmp:Thumbnails><rdf:Alt><rdf:li rdf:parseType=\"Resource\">"
            "<xmpGImg:format>JPEG</xmpGImg:format><xmpGImg:width>400</xmpGImg:width><xmpGImg:height>133</xmpGImg:height>"
            "<xmpGImg:image>" + wrapped + "</xmpGImg:image></rdf:li></rdf:Alt></xmp:Thumbnails></rdf:Description>"
            "</rdf:RDF></x:xmpmeta>";
        chunks += PngTextChunks::chunk("iTXt", "XML:com.adobe.xmp " + QByteArray(5, '\0') + xmp);
      }
      bytes.insert(bytes.indexOf("IDAT") - 4, chunks);
      QFile file(shot);
      QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      QCOMPARE(file.write(bytes), bytes.size());
    }
    if (name.endsWith(".tif") && !QFileInfo::exists(shot)) QCOMPARE(run(tiffcp, {first, second, shot}), QString());
    // The check has teeth: some picture of the original beyond the one shown reads the words.
    QStringList problems;
    const QList<QImage> before = everyPictureIn(shot, &problems);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    if (how != "comment")
      QVERIFY2(std::any_of(before.begin() + 1, before.end(), showsTheSecret), "no copy of the picture shows the words");
    const QString otherBefore = work.filePath("other-before.png");
    if (how == "letterboxed") QCOMPARE(run(convert, {shot + "[1]", otherBefore}), QString());

    BlurredInTheEditor blurred(files, shot);
    ScreenshotMarkupEditorView* editor = blurred.editor;
    QVERIFY2(editor, "the words could not be blurred in the editor");
    auto* content = blurred.controller->window()->findChild<RecentCapturePreviewContent*>();
    const QByteArray unedited = HistoryFixture::read(shot);
    const QString copy = files.captures + "/" + QFileInfo(name).completeBaseName() + "-edited." + QFileInfo(name).suffix();
    QTest::mouseClick(editor->toolbar()->actionButton(asCopy ? QStringLiteral("square.and.arrow.down.on.square")
                                                             : QStringLiteral("square.and.arrow.down")),
                      Qt::LeftButton);
    const auto written = [&] { return asCopy ? QFileInfo::exists(copy) : HistoryFixture::read(shot) != unedited; };
    QTRY_VERIFY_WITH_TIMEOUT(content->lossQuestion() || (written() && PendingSaves::count() == 0), 30000);
    QString question;
    if (QMessageBox* box = content->lossQuestion()) {
      question = box->informativeText();
      qInfo("asked: %s", qPrintable(question.simplified()));
      auto* anyway = box->findChild<QPushButton*>(QStringLiteral("inPlaceLossSaveAnyway"));
      QVERIFY(anyway);
      anyway->click();
    }
    QTRY_VERIFY_WITH_TIMEOUT(written(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(PendingSaves::count(), 0, 20000);
    if (asCopy) QCOMPARE(HistoryFixture::read(shot), unedited);

    const QString saved = asCopy ? copy : shot;
    const QList<QImage> after = everyPictureIn(saved, &problems);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    QVERIFY(!after.isEmpty());
    for (qsizetype i = 0; i < after.size(); ++i)
      QVERIFY2(!showsTheSecret(after.at(i)), qPrintable(QStringLiteral("picture %1 of %2").arg(i + 1).arg(after.size())));
    for (const QString& item : asked) QVERIFY2(question.contains(item), qPrintable(item + " is not in: " + question));
    if (asked.isEmpty()) QVERIFY2(question.isEmpty(), qPrintable(question));
    // What went is what was named; what was not named is there as it was.
    const QString sizes = run(QStringLiteral("/usr/bin/identify"), {"-format", "%wx%h:%[channels];", saved});
    if (how == "letterboxed") {
      QCOMPARE(sizes, QStringLiteral("1200x400:srgb;1200x400:srgb;400x400:srgb;"));
      QCOMPARE(run(QStringLiteral("/usr/bin/compare"), {"-metric", "AE", otherBefore, saved + "[1]", "null:"}), QStringLiteral("0"));
    }
    if (how == "grey copy") QCOMPARE(sizes, QStringLiteral("1200x400:srgb;400x133:gray;"));
    if (how == "corner copy") QCOMPARE(sizes, QStringLiteral("1200x400:srgb;400x400:srgb;"));
    if (how == "swapped copy") QCOMPARE(sizes, QStringLiteral("1200x400:srgb;400x133:srgb;"));
    if (how == "1-bit copy") QCOMPARE(sizes, QStringLiteral("1200x400:srgb;400x133:gray;"));
    if (!asked.filter("page 2").isEmpty()) QCOMPARE(sizes.count(';'), 1);
    if (name.endsWith(".jpg") && how != "comment") QCOMPARE(exiftool({"-s3", "-Artist", saved}), QStringLiteral("Kept artist"));
    if (how == "artist") {
      QCOMPARE(exiftool({"-s3", "-IFD0:Artist", saved}), QString());
      QCOMPARE(exiftool({"-s3", "-IFD0:Copyright", saved}), QStringLiteral("Kept copyright"));
    }
    if (how == "user comment") QCOMPARE(exiftool({"-s3", "-UserComment", saved}), QString());
    if (how == "comment") {
      QCOMPARE(exiftool({"-s3", "-Comment", saved}), QString());
      QVERIFY(!HistoryFixture::read(saved).contains("front desk"));
    }
    if (name.endsWith(".png")) {
      QCOMPARE(exiftool({"-s3", "-PNG:Title", saved}), QStringLiteral("Kept title"));
      QVERIFY(!HistoryFixture::read(saved).contains("Preview") && !HistoryFixture::read(saved).contains("XML:com.adobe.xmp"));
    }
  }
};

}  // namespace RedactionEmbeddedPictures

QUILLORA_TEST_MAIN(RedactionEmbeddedPictures::RedactionEmbeddedPicturesSessionTest)
#include "test_redaction_embedded_pictures_session.moc"
