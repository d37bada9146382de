#include "platform/testing/test_registry.h"
#include "camera/documents/camera_core_document_thumbnail_renderer.h"
#include "camera/documents/camera_core_rtf_reader.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QtTest>

#include <zlib.h>

namespace {

QString documentFixture(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(bytes);
  return path;
}

// A JPEG whose left half is red and right half blue, with an EXIF orientation when given.
QByteArray halvesJpeg(int width, int height, int exifOrientation = 0) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::blue);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width / 2; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 95);
  if (exifOrientation <= 0) return bytes;
  // APP1 "Exif": a big-endian TIFF header and one IFD entry, Orientation (0x0112, SHORT).
  QByteArray exif("Exif\0\0MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\0\0\0\0\0\0\0", 32);
  exif[25] = char(exifOrientation);
  QByteArray segment("\xff\xe1", 2);
  segment.append(char(0)).append(char(exif.size() + 2)).append(exif);
  return bytes.left(2) + segment + bytes.mid(2);
}

// A one-page PDF of that media box (points) and page rotation, with its cross-reference table.
QByteArray pagePdf(int width, int height, int rotation) {
  QByteArray pdf("%PDF-1.4\n");
  QList<int> offsets;
  const QList<QByteArray> objects{
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      QByteArray("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ") + QByteArray::number(width) + " " +
          QByteArray::number(height) + "] /Rotate " + QByteArray::number(rotation) + " >>"};
  for (int i = 0; i < objects.size(); ++i) {
    offsets.append(int(pdf.size()));
    pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const int xref = int(pdf.size());
  pdf += "xref\n0 4\n0000000000 65535 f \n";
  for (int offset : offsets) pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}

bool hasDarkPixel(const QImage& image, const QRect& area) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qGray(image.pixel(x, y)) < 128) return true;
  return false;
}

// A Windows-1252 document whose second font has `charset`: `bytes` set in it, then " A\'e9"
// back in the first.
QByteArray charsetRtf(int charset, const char* bytes) {
  return QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset") +
         QByteArray::number(charset) + " Other;}}{\\f1 " + bytes + "} A\\'e9\\par}";
}

// A valid PNG of mid grey, `width` × `height`, of that depth and colour type (0 grey, 2 colour),
// its rows deflated as they are made (the whole picture is never in memory).
bool writeGreyPng(const QString& path, int width, int height, int depth, int colourType) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const auto chunk = [&file](const QByteArray& type, const QByteArray& data) {
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream << quint32(data.size());
    out += type + data;
    const QByteArray named = type + data;
    QDataStream tail(&out, QIODevice::Append);
    tail << quint32(crc32(0, reinterpret_cast<const Bytef*>(named.constData()), uInt(named.size())));
    return file.write(out) == out.size();
  };
  QByteArray header;
  QDataStream fields(&header, QIODevice::WriteOnly);
  fields << quint32(width) << quint32(height) << quint8(depth) << quint8(colourType) << quint8(0) << quint8(0) << quint8(0);
  if (file.write("\x89PNG\r\n\x1a\n", 8) != 8 || !chunk("IHDR", header)) return false;
  const int channels = colourType == 2 ? 3 : 1;
  const QByteArray row = QByteArray(1, '\0') + QByteArray(qsizetype(width) * channels * depth / 8, '\x80');
  z_stream z{};
  if (deflateInit(&z, 1) != Z_OK) return false;
  QByteArray out(1 << 20, Qt::Uninitialized);
  bool ok = true;
  for (int y = 0; y <= height && ok; ++y) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
    z.avail_in = y < height ? uInt(row.size()) : 0;
    const int flush = y < height ? Z_NO_FLUSH : Z_FINISH;
    do {
      z.next_out = reinterpret_cast<Bytef*>(out.data());
      z.avail_out = uInt(out.size());
      deflate(&z, flush);
      const qsizetype made = out.size() - qsizetype(z.avail_out);
      if (made > 0) ok = ok && chunk("IDAT", out.left(made));
    } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in > 0));
  }
  deflateEnd(&z);
  return ok && chunk("IEND", {});
}

}  // namespace

// Documents into overlay pictures: sizes, orientation, the three kinds and bad input.
// An RTF document made as it is read: a head, a part repeated `repeats` times (forever when
// negative), then a tail.
class EndlessRtf : public QIODevice {
 public:
  EndlessRtf(QByteArray head, QByteArray part, qint64 repeatedBytes = -1, QByteArray tail = {})
      : m_head(std::move(head)), m_part(std::move(part)), m_repeatedBytes(repeatedBytes), m_tail(std::move(tail)) {}
  bool isSequential() const override { return true; }
  qint64 produced() const { return m_produced; }

 protected:
  qint64 readData(char* data, qint64 size) override {
    qint64 given = 0;
    while (given < size) {
      const qint64 at = m_produced;
      char c;
      if (at < m_head.size()) {
        c = m_head[at];
      } else if (m_repeatedBytes < 0 || at < m_head.size() + m_repeatedBytes) {
        c = m_part[(at - m_head.size()) % m_part.size()];
      } else {
        const qint64 tailAt = at - m_head.size() - m_repeatedBytes;
        if (tailAt >= m_tail.size()) break;
        c = m_tail[tailAt];
      }
      data[given++] = c;
      ++m_produced;
    }
    return given;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray m_head, m_part;
  qint64 m_repeatedBytes;
  QByteArray m_tail;
  qint64 m_produced = 0;
};

class CameraCoreDocumentRendererTest : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;

 private slots:
  void imagesAreCappedAndOriented() {
    namespace Renderer = CameraCoreDocumentThumbnailRenderer;
    const auto big = Renderer::render(documentFixture(m_dir, QStringLiteral("big.jpg"), halvesJpeg(4000, 3000)));
    QVERIFY(big.result);
    QCOMPARE(big.result->pixelSize, QSizeF(1920, 1440));
    const auto small = Renderer::render(documentFixture(m_dir, QStringLiteral("small.JPG"), halvesJpeg(640, 480)));
    QVERIFY(small.result);
    QCOMPARE(small.result->pixelSize, QSizeF(640, 480));

    // EXIF 6 (turn right) plus the user's quarter turn: half a turn in all.
    const QString turned = documentFixture(m_dir, QStringLiteral("turned.jpg"), halvesJpeg(64, 32, 6));
    const auto six = Renderer::render(turned, true, false, 90);
    QVERIFY(six.result);
    QCOMPARE(six.result->appliedAutoDegrees, 90.0);
    QCOMPARE(six.result->appliedEffectiveDegrees, 180.0);
    QCOMPARE(six.result->pixelSize, QSizeF(64, 32));
    QCOMPARE(Renderer::render(turned, false, false, 90).result->appliedEffectiveDegrees, 90.0);

    // EXIF 2 (mirrored) and the user's mirror cancel out: red stays on the left.
    const auto mirrored =
        Renderer::render(documentFixture(m_dir, QStringLiteral("mirror.jpg"), halvesJpeg(64, 32, 2)), true, true, 0);
    QVERIFY(mirrored.result);
    QVERIFY(mirrored.result->appliedAutoFlipHorizontal && mirrored.result->appliedUserFlipHorizontal);
    QVERIFY(!mirrored.result->appliedFlipHorizontal);
    QVERIFY(qRed(mirrored.result->image.pixel(4, 16)) > 200);
    QVERIFY(qBlue(mirrored.result->image.pixel(60, 16)) > 200);
  }

  void heicThroughLibheif() {
    const QString encoder = QStandardPaths::findExecutable(QStringLiteral("heif-enc"));
    if (encoder.isEmpty()) QSKIP("heif-enc is not installed");
    QImage source(128, 64, QImage::Format_RGB32);
    source.fill(Qt::green);
    const QString png = m_dir.filePath(QStringLiteral("source.png"));
    QVERIFY(source.save(png));
    const QString heic = m_dir.filePath(QStringLiteral("photo.heic"));
    QProcess process;
    process.start(encoder, {QStringLiteral("-q"), QStringLiteral("90"), png, QStringLiteral("-o"), heic});
    QVERIFY(process.waitForFinished(30000) && process.exitCode() == 0);
    const auto outcome = CameraCoreDocumentThumbnailRenderer::render(heic);
    QVERIFY2(outcome.result, qPrintable(outcome.errorDescription));
    QCOMPARE(outcome.result->pixelSize, QSizeF(128, 64));
    QVERIFY(qGreen(outcome.result->image.pixel(64, 32)) > 200);
  }

  void pdfFirstPages_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<bool>("autoOrient");
    QTest::addColumn<QSizeF>("expected");
    QTest::addColumn<double>("autoDegrees");
    QTest::newRow("letter") << 612 << 792 << 0 << true << QSizeF(612, 792) << 0.0;
    QTest::newRow("wide page scaled down") << 3000 << 1000 << 0 << true << QSizeF(1920, 640) << 0.0;
    QTest::newRow("page turned 90") << 200 << 100 << 90 << true << QSizeF(100, 200) << 90.0;
    QTest::newRow("page turned 90, auto off") << 200 << 100 << 90 << false << QSizeF(200, 100) << 0.0;
  }
  void pdfFirstPages() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, rotation);
    QFETCH(bool, autoOrient);
    QFETCH(QSizeF, expected);
    QFETCH(double, autoDegrees);
    const QString path = documentFixture(m_dir, QStringLiteral("page-%1-%2-%3.pdf").arg(width).arg(height).arg(rotation),
                                         pagePdf(width, height, rotation));
    const auto outcome = CameraCoreDocumentThumbnailRenderer::render(path, autoOrient, false, 0);
    QVERIFY2(outcome.result, qPrintable(outcome.errorDescription));
    QCOMPARE(outcome.result->pixelSize, expected);
    QCOMPARE(outcome.result->appliedAutoDegrees, autoDegrees);
    QCOMPARE(outcome.result->image.pixel(5, 5), qRgb(255, 255, 255));  // drawn on white
  }

  void textDocuments() {
    namespace Renderer = CameraCoreDocumentThumbnailRenderer;
    const auto empty = Renderer::render(documentFixture(m_dir, QStringLiteral("empty.txt"), {}));
    QVERIFY(empty.result);
    QCOMPARE(empty.result->pixelSize, QSizeF(1920, 64));
    QVERIFY(!hasDarkPixel(empty.result->image, empty.result->image.rect()));

    // Not UTF-8: read as Latin-1 and still drawn.
    const auto latin = Renderer::render(documentFixture(m_dir, QStringLiteral("latin.txt"), "caf\xe9 cr\xe8me br\xfbl\xe9" "e"));
    QVERIFY(latin.result);
    QVERIFY(hasDarkPixel(latin.result->image, QRect(24, 24, 300, 20)));

    QByteArray lines;
    for (int i = 0; i < 400; ++i) lines += "line " + QByteArray::number(i) + "\n";
    const auto longText = Renderer::render(documentFixture(m_dir, QStringLiteral("long.txt"), lines));
    QVERIFY(longText.result);
    QCOMPARE(longText.result->pixelSize, QSizeF(1920, 1920));

    // Markdown is drawn as formatted text; a picture it names is not loaded.
    const QString picture = documentFixture(m_dir, QStringLiteral("named.png"), halvesJpeg(400, 400));
    const auto markdown = Renderer::render(documentFixture(
        m_dir, QStringLiteral("notes.md"), "# Title\n\nSome *words*.\n\n![x](" + picture.toUtf8() + ")\n"));
    QVERIFY(markdown.result);
    QVERIFY(hasDarkPixel(markdown.result->image, QRect(24, 24, 200, 30)));
    QVERIFY(markdown.result->pixelSize.height() < 200);

    const auto rtf = Renderer::render(documentFixture(
        m_dir, QStringLiteral("note.rtf"), R"({\rtf1\ansi{\fonttbl{\f0 Helvetica;}}\f0 Hello \'e9t\'e9\par \u8364? done})"));
    QVERIFY(rtf.result);
    QVERIFY(hasDarkPixel(rtf.result->image, QRect(24, 24, 200, 20)));
  }

  // A picture far beyond what the overlay shows (63 megapixels, beyond the image reader's memory
  // limit at full size) is decoded at the overlay's size instead of being refused.
  // A picture far larger than the overlay, at 8 and at 16 bits a sample (Qt alone reads the 16-bit
  // one whole at 8 bytes a pixel, past its allocation limit): both show, downscaled, in their
  // colours (a mid grey stays mid grey: 16-bit samples are not taken for linear light).
  void aHugePictureLoadsDownscaled_data() {
    QTest::addColumn<QString>("pixelFormat");
    QTest::newRow("8 bits") << QStringLiteral("rgb24");
    QTest::newRow("16 bits") << QStringLiteral("rgb48be");
    QTest::newRow("16 bits with alpha") << QStringLiteral("rgba64be");
  }
  void aHugePictureLoadsDownscaled() {
    QFETCH(QString, pixelFormat);
    const QString path = m_dir.filePath(QStringLiteral("huge-%1.png").arg(pixelFormat));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=0xE08040:s=8000x7900",
                                            "-frames:v", "1", "-pix_fmt", pixelFormat, path});
    QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
    const auto outcome = CameraCoreDocumentThumbnailRenderer::render(path);
    QVERIFY2(outcome.result, qPrintable(outcome.errorDescription));
    QCOMPARE(outcome.result->pixelSize, QSizeF(1920, 1896));
    const QColor centre(outcome.result->image.pixel(960, 948));
    QVERIFY2(std::abs(centre.red() - 0xE0) <= 3 && std::abs(centre.green() - 0x80) <= 3 && std::abs(centre.blue() - 0x40) <= 3,
             qPrintable(centre.name()));
  }

  // 16-bit pictures of every kind (interlaced, grey, grey with alpha, colour with alpha) show as
  // their 8-bit selves do.
  void sixteenBitPicturesShowAsTheirEightBitSelves_data() {
    QTest::addColumn<QStringList>("options");
    QTest::newRow("interlaced colour") << QStringList{"-interlace", "PNG", "PNG48:%1"};
    QTest::newRow("grey") << QStringList{"-colorspace", "Gray", "-type", "Grayscale", "PNG:%1"};
    QTest::newRow("grey with alpha") << QStringList{"-colorspace", "Gray", "-alpha", "set", "-channel", "A", "-evaluate", "set", "60%", "+channel", "-type", "GrayscaleAlpha", "PNG:%1"};
    QTest::newRow("colour with alpha") << QStringList{"-alpha", "set", "-channel", "A", "-evaluate", "set", "60%", "+channel", "PNG64:%1"};
  }
  void sixteenBitPicturesShowAsTheirEightBitSelves() {
    QFETCH(QStringList, options);
    const QString wide = m_dir.filePath(QStringLiteral("wide.png"));
    const QString narrow = m_dir.filePath(QStringLiteral("narrow.png"));
    for (const auto& [path, depth] : {std::pair{wide, QStringLiteral("16")}, std::pair{narrow, QStringLiteral("8")}}) {
      QStringList arguments{"-size", "320x200", "gradient:#E08040-#2040E0", "-depth", depth};
      for (const QString& option : options) arguments << option.arg(path);
      if (depth == QLatin1String("8")) arguments.last().replace(QRegularExpression(QStringLiteral("^PNG(48|64):")), QStringLiteral("PNG32:"));
      QProcess convert;
      convert.start(QStringLiteral("convert"), arguments);
      QVERIFY(convert.waitForFinished(30000) && convert.exitCode() == 0);
    }
    QFile head(wide);
    QVERIFY(head.open(QIODevice::ReadOnly));
    QCOMPARE(int(uchar(head.read(25).at(24))), 16);
    const auto sixteen = CameraCoreDocumentThumbnailRenderer::render(wide);
    const auto eight = CameraCoreDocumentThumbnailRenderer::render(narrow);
    QVERIFY2(sixteen.result && eight.result, qPrintable(sixteen.errorDescription + eight.errorDescription));
    QCOMPARE(sixteen.result->image.size(), eight.result->image.size());
    for (const QPoint at : {QPoint(10, 10), QPoint(160, 100), QPoint(300, 190)}) {
      const QColor a = QColor::fromRgba(sixteen.result->image.pixel(at));
      const QColor b = QColor::fromRgba(eight.result->image.pixel(at));
      QVERIFY2(std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2 &&
                   std::abs(a.alpha() - b.alpha()) <= 2,
               qPrintable(QStringLiteral("%1 against %2").arg(a.name(QColor::HexArgb), b.name(QColor::HexArgb))));
    }
  }

  // A 600-dpi A4 scan (4960 × 7016) saved as grey, as a palette or at 1 bit shows as the same
  // page saved in colour does (the image reader alone reads none of the three: "Could not read the
  // selected file."), interlaced too (held whole, it is past the reader's limit at RGBA), and so
  // does a small grey picture with transparency.
  void scansOfEveryKindShowAsTheirColourSelves_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("pixelFormat");
    QTest::addColumn<QStringList>("interlacedAs");  // ImageMagick's PNG type, kept as the scan has it
    const QString a4 = QStringLiteral("testsrc2=s=4960x7016");
    QTest::newRow("8-bit grey") << a4 << "gray" << QStringList();
    QTest::newRow("palette") << a4 << "pal8" << QStringList();
    QTest::newRow("1 bit") << a4 << "monob" << QStringList();
    QTest::newRow("8-bit grey, interlaced") << a4 << "gray" << QStringList{"png:color-type=0", "png:bit-depth=8"};
    QTest::newRow("palette, interlaced") << a4 << "pal8" << QStringList{"png:color-type=3"};
    QTest::newRow("1 bit, interlaced") << a4 << "monob" << QStringList{"png:color-type=0", "png:bit-depth=1"};
    QTest::newRow("small grey with alpha") << "testsrc2=s=320x200,format=rgba,geq=r='r(X,Y)':a='if(lt(X,W/3),128,255)'"
                                          << "ya8" << QStringList();
    QTest::newRow("small grey with alpha, interlaced")
        << "testsrc2=s=320x200,format=rgba,geq=r='r(X,Y)':a='if(lt(X,W/3),128,255)'" << "ya8"
        << QStringList{"png:color-type=4", "png:bit-depth=8"};
  }
  void scansOfEveryKindShowAsTheirColourSelves() {
    QFETCH(QString, page);
    QFETCH(QString, pixelFormat);
    QFETCH(QStringList, interlacedAs);
    const QString scan = m_dir.filePath(QStringLiteral("scan-%1.png").arg(pixelFormat));
    const QString colour = m_dir.filePath(QStringLiteral("scan-%1-rgba.png").arg(pixelFormat));
    // A page of text-like blocks; the colour one is made from the saved scan, so both hold the same pixels.
    const QStringList source{"-f", "lavfi", "-i", page};
    const auto run = [](const QString& program, const QStringList& arguments) {
      QProcess process;
      process.start(program, arguments);
      return process.waitForFinished(120000) && process.exitCode() == 0 ? QString()
                                                                         : QString::fromLocal8Bit(process.readAllStandardError());
    };
    QString failed = run(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + source +
                                                         QStringList{"-frames:v", "1", "-pix_fmt", pixelFormat, scan});
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    if (!interlacedAs.isEmpty()) {
      QStringList arguments{scan, "-interlace", "PNG"};
      for (const QString& define : interlacedAs) arguments << "-define" << define;
      failed = run(QStringLiteral("convert"), arguments << scan);
      QVERIFY2(failed.isEmpty(), qPrintable(failed));
      QFile file(scan);
      QVERIFY(file.open(QIODevice::ReadOnly));
      QCOMPARE(int(uchar(file.read(29).at(28))), 1);  // IHDR's interlace method: Adam7
    }
    failed = run(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y", "-i", scan, "-frames:v", "1", "-pix_fmt",
                                                       "rgba", colour});
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    const auto shown = CameraCoreDocumentThumbnailRenderer::render(scan);
    const auto expected = CameraCoreDocumentThumbnailRenderer::render(colour);
    QVERIFY2(shown.result, qPrintable(shown.errorDescription));
    QVERIFY2(expected.result, qPrintable(expected.errorDescription));
    QCOMPARE(shown.result->image.size(), expected.result->image.size());
    // The two are averaged down from the same pixels by two readers, which round a fine pattern
    // (a 1-bit page is dithered) apart here and there: the page is compared by its 16-pixel blocks.
    const auto blocks = [](const QImage& image) {
      return image.convertToFormat(QImage::Format_RGBA8888)
          .scaled(image.width() / 16, image.height() / 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const QImage a = blocks(shown.result->image);
    const QImage b = blocks(expected.result->image);
    QString worst;
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        const QColor p = QColor::fromRgba(a.pixel(x, y));
        const QColor q = QColor::fromRgba(b.pixel(x, y));
        const int apart = std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                    std::abs(p.blue() - q.blue()), std::abs(p.alpha() - q.alpha())});
        if (apart > most) {
          most = apart;
          worst = QStringLiteral("block (%1, %2): %3 against %4").arg(x).arg(y).arg(p.name(QColor::HexArgb), q.name(QColor::HexArgb));
        }
      }
    QVERIFY2(most <= 10, qPrintable(worst));
    QFile::remove(scan);
    QFile::remove(colour);
  }

  // A picture whose header claims more than the file holds (70 bytes naming a million pixels
  // square) is unreadable, at 16 bits as at 8, interlaced or not: nothing the size of the claim is
  // taken on trust.
  void aPictureClaimingMoreThanItHoldsIsUnreadable_data() {
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("interlaced");
    QTest::newRow("8 bits, interlaced") << 8 << true;
    QTest::newRow("16 bits, interlaced") << 16 << true;
    QTest::newRow("16 bits") << 16 << false;
  }
  void aPictureClaimingMoreThanItHoldsIsUnreadable() {
    QFETCH(int, depth);
    QFETCH(bool, interlaced);
    const auto crc = [](const QByteArray& bytes) {
      quint32 value = 0xFFFFFFFFu;
      for (const char c : bytes) {
        value ^= uchar(c);
        for (int bit = 0; bit < 8; ++bit) value = (value >> 1) ^ (0xEDB88320u & (0u - (value & 1u)));
      }
      return ~value;
    };
    const auto chunk = [&crc](const QByteArray& type, const QByteArray& data) {
      QByteArray out;
      QDataStream stream(&out, QIODevice::WriteOnly);
      stream << quint32(data.size());
      out += type + data;
      QDataStream tail(&out, QIODevice::Append);
      tail << crc(type + data);
      return out;
    };
    QByteArray header;
    QDataStream fields(&header, QIODevice::WriteOnly);
    fields << quint32(1000000) << quint32(1000000) << quint8(depth) << quint8(2) << quint8(0) << quint8(0)
           << quint8(interlaced ? 1 : 0);
    const QByteArray pixels = qCompress(QByteArray(1000, '\0')).mid(4);  // a zlib stream, then cut
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
                           chunk("IDAT", pixels.left(pixels.size() - 4)) + chunk("IEND", {});
    const auto outcome = CameraCoreDocumentThumbnailRenderer::render(
        documentFixture(m_dir, QStringLiteral("claims-%1-%2.png").arg(depth).arg(interlaced), png));
    QVERIFY(!outcome.result);
    QCOMPARE(outcome.error, CameraCoreDocumentThumbnailRendererError::unreadable);
  }

  // A valid picture of more pixels than the image reader may allocate bytes for (16,400 square:
  // 269 million against 256 MiB) is unreadable at 16 bits as at 8, at once: every pixel of a PNG
  // is inflated and read whatever size it is shown at, and a giant one took minutes. A few
  // megabytes of compressed grey make one.
  void aPictureOfMorePixelsThanTheReaderAllowsIsUnreadable_data() {
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("colourType");
    QTest::newRow("8 bits, colour") << 8 << 2;
    QTest::newRow("16 bits, grey") << 16 << 0;
  }
  void aPictureOfMorePixelsThanTheReaderAllowsIsUnreadable() {
    QFETCH(int, depth);
    QFETCH(int, colourType);
    const QString path = m_dir.filePath(QStringLiteral("beyond-%1-%2.png").arg(depth).arg(colourType));
    QVERIFY(writeGreyPng(path, 16400, 16400, depth, colourType));
    const auto outcome = CameraCoreDocumentThumbnailRenderer::render(path);
    QFile::remove(path);
    QVERIFY2(!outcome.result, "the picture was decoded");
    QCOMPARE(outcome.error, CameraCoreDocumentThumbnailRendererError::unreadable);
  }

  // The bound is 16,384 square whatever the toolkit's own allocation limit is (128 MiB here,
  // half of that): a picture of exactly that many pixels shows, downscaled, at 8 bits as at 16;
  // one column more does not.
  void aPictureOfExactlyTheMostPixelsShows_data() {
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("colourType");
    QTest::newRow("8 bits, colour") << 8 << 2;
    QTest::newRow("16 bits, grey") << 16 << 0;
  }
  void aPictureOfExactlyTheMostPixelsShows() {
    QFETCH(int, depth);
    QFETCH(int, colourType);
    for (const int width : {16384, 16385}) {
      const QString path = m_dir.filePath(QStringLiteral("edge-%1-%2.png").arg(width).arg(depth));
      QVERIFY(writeGreyPng(path, width, 16384, depth, colourType));
      const auto outcome = CameraCoreDocumentThumbnailRenderer::render(path);
      QFile::remove(path);
      if (width == 16384) {
        QVERIFY2(outcome.result, "16384 × 16384 was not shown");
        QCOMPARE(std::max(outcome.result->image.width(), outcome.result->image.height()), 1920);
        QVERIFY(qAbs(qGray(outcome.result->image.pixel(outcome.result->image.width() / 2, 100)) - 0x80) <= 2);
      } else {
        QVERIFY2(!outcome.result, "16385 × 16384 was decoded");
      }
    }
  }

  // A 27 MB text shows its first page; the rest is never laid out. The start stays whole: the
  // first line is drawn, and text cut inside a multi-byte character is not taken for Latin-1.
  void aHugeTextShowsItsFirstPage() {
    QByteArray text;
    text.reserve(27 << 20);
    const QByteArray line = "Zeile \xc3\xa4\xc3\xb6\xc3\xbc \xe2\x82\xac " + QByteArray(60, 'x') + "\n";
    while (text.size() < (27 << 20)) text += line;
    const QString path = documentFixture(m_dir, QStringLiteral("huge.txt"), text);
    const auto outcome = CameraCoreDocumentThumbnailRenderer::render(path);
    QVERIFY(outcome.result);
    QCOMPARE(outcome.result->pixelSize, QSizeF(1920, 1920));
    QVERIFY(hasDarkPixel(outcome.result->image, QRect(24, 24, 400, 16)));
    QVERIFY(hasDarkPixel(outcome.result->image, QRect(24, 1880, 400, 16)));  // the page is full

    // One line longer than what is read at once: cut between characters, still UTF-8.
    QByteArray wide;
    while (wide.size() < (2 << 20)) wide += "\xe2\x82\xac";
    const auto single = CameraCoreDocumentThumbnailRenderer::render(documentFixture(m_dir, QStringLiteral("wide.txt"), wide));
    QVERIFY(single.result);
    QVERIFY(hasDarkPixel(single.result->image, QRect(24, 24, 400, 16)));
  }

  void rtfReader() {
    QCOMPARE(CameraCoreRtfReader::plainText(R"({\rtf1{\*\generator x;}{\info{\title T}}A\par B\tab\'e9\uc1\u8364?C\\})"),
             std::optional<QString>(QStringLiteral("A\nB\t\u00e9\u20acC\\")));
    QCOMPARE(CameraCoreRtfReader::plainText("plain text"), std::nullopt);
  }

  // Input that the reader must not take for text: raw binary data, groups nested past what it
  // follows, and \u numbers outside UTF-16.
  void rtfReaderEdges_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QByteArray binary(R"({\rtf1 A{\*\blipuid x}\bin6 )");
    binary += QByteArray(R"(\par}{)", 6);
    binary += "B}";
    QTest::newRow("bin skips its bytes") << binary << QStringLiteral("AB");
    QTest::newRow("bin0") << QByteArray(R"({\rtf1 A\bin0 B})") << QStringLiteral("AB");
    QByteArray deep(R"({\rtf1 A)");
    for (int i = 0; i < 5000; ++i) deep += "{";
    deep += R"({\*\hidden secret}visible)";
    for (int i = 0; i < 5000; ++i) deep += "}";
    deep += "B}";
    QTest::newRow("nested past the cap stays hidden") << deep << QStringLiteral("AB");
    QByteArray deepSkip(R"({\rtf1 A)");
    for (int i = 0; i < 4093; ++i) deepSkip += "{";
    deepSkip += R"({\*\hidden x}{{y}}C)";
    for (int i = 0; i < 4093; ++i) deepSkip += "}";
    deepSkip += "B}";
    QTest::newRow("a destination at the cap leaves its parent shown") << deepSkip << QStringLiteral("ACB");
    QTest::newRow("u beyond 65535 keeps its fallback") << QByteArray(R"({\rtf1 A\u70000?B})") << QStringLiteral("A?B");
    QTest::newRow("u below -32768 keeps its fallback") << QByteArray(R"({\rtf1 A\u-40000?B})") << QStringLiteral("A?B");
    QTest::newRow("u of eleven digits keeps its fallback") << QByteArray(R"({\rtf1 A\u99999999999?B})") << QStringLiteral("A?B");
    QTest::newRow("u negative in range") << QByteArray(R"({\rtf1 A\u-3913?B})") << QStringLiteral("A\uF0B7B");
    QTest::newRow("uc of eleven digits keeps the skip it had")
        << QByteArray(R"({\rtf1 A\uc99999999999 \u8364?BCDEFGHIJKLMNOPQRSTUV})") << QStringLiteral("A\u20acBCDEFGHIJKLMNOPQRSTUV");
  }
  void rtfReaderEdges() {
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    const std::optional<QString> read = CameraCoreRtfReader::plainText(rtf);
    QVERIFY(read);
    QCOMPARE(*read, text);
  }

  // Ordinary documents read as unrtf (a Debian package) reads them: the words of each, in order,
  // with cells and lines kept apart. A WordPad-style file in Windows-1252 (its curly quotes,
  // dashes, ellipsis and euro sign sit at 0x80-0x9F), a table row, and files in other code pages.
  void rtfTextMatchesUnrtf_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");  // what the reader gives, for the eye
    QTest::newRow("WordPad, Windows-1252") << QByteArray(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}}\n"
        "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \\pard\\f0\\fs22 \\'93Quoted\\'94 \\'96 dash \\'97 "
        "em\\'85 \\'80 5 \\'91it\\'92s\\par\n"
        "\\trowd\\cellx2000\\cellx4000\\intbl Cell one\\cell Cell two\\cell\\row\n"
        "\\pard After the table\\par}")
        << QStringLiteral("\u201cQuoted\u201d \u2013 dash \u2014 em\u2026 \u20ac 5 \u2018it\u2019s\n"
                          "Cell one\tCell two\t\nAfter the table\n");
    QTest::newRow("no code page: Windows-1252") << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 \\'93A\\'94\\'85\\par}")
                                                << QStringLiteral("\u201cA\u201d\u2026\n");
    QTest::newRow("Windows-1251") << QByteArray(
        "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2 "
        "\\'ec\\'e8\\'f0\\par}")
        << QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440\n");
    QTest::newRow("Windows-1250") << QByteArray(
        "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0\\fcharset238 Arial;}}\\f0 Za\\'bf\\'f3\\'b3\\'e6 g\\'ea\\'9cl\\'b9 "
        "ja\\'9f\\'f1\\par}")
        << QStringLiteral("Za\u017c\u00f3\u0142\u0107 g\u0119\u015bl\u0105 ja\u017a\u0144\n");
    // Text set in a font of another character set, in a document of another code page: read in
    // the font's (the issue's four files first).
    QTest::newRow("fcharset204 in Windows-1252") << QByteArray(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}{\\f1\\fcharset204 Arial;}}"
        "\\f1 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2 \\'ec\\'e8\\'f0\\par}")
        << QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440\n");
    QTest::newRow("fcharset238 in Windows-1252") << QByteArray(
        "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset238 Arial CE;}}\\f1 "
        "Za\\'bf\\'f3\\'b3\\'e6 g\\'ea\\'9cl\\'b9 ja\\'9f\\'f1\\par}")
        << QStringLiteral("Za\u017c\u00f3\u0142\u0107 g\u0119\u015bl\u0105 ja\u017a\u0144\n");
    QTest::newRow("ansicpg936") << QByteArray(
        "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil SimSun;}}\\f0 \\'c4\\'e3\\'ba\\'c3\\'ca\\'c0\\'bd\\'e7\\par}")
        << QStringLiteral("\u4f60\u597d\u4e16\u754c\n");
    QTest::newRow("mac") << QByteArray("{\\rtf1\\mac{\\fonttbl{\\f0 Helvetica;}}\\f0 caf\\'8e \\'d2q\\'d3\\par}")
                         << QStringLiteral("caf\u00e9 \u201cq\u201d\n");
    // Every Windows character set a font names, the other fonts and the document left as they
    // are: the last font chosen holds until the group that chose it ends.
    QTest::newRow("fcharset161 Greek") << charsetRtf(161, "\\'ca\\'e1\\'eb\\'e7\\'ec\\'dd\\'f1\\'e1")
                                       << QStringLiteral("\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1 A\u00e9\n");
    QTest::newRow("fcharset162 Turkish") << charsetRtf(162, "G\\'fcnayd\\'fdn \\'fe\\'dd")
                                         << QStringLiteral("G\u00fcnayd\u0131n \u015f\u0130 A\u00e9\n");
    QTest::newRow("fcharset178 Arabic") << charsetRtf(178, "\\'e3\\'d1\\'cd\\'c8\\'c7")
                                        << QStringLiteral("\u0645\u0631\u062d\u0628\u0627 A\u00e9\n");
    QTest::newRow("fcharset186 Baltic") << charsetRtf(186, "Labas \\'e0\\'e8\\'e6")
                                        << QStringLiteral("Labas \u0105\u010d\u0119 A\u00e9\n");
    QTest::newRow("fcharset222 Thai") << charsetRtf(222, "\\'ca\\'c7\\'d1\\'ca\\'b4\\'d5")
                                      << QStringLiteral("\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35 A\u00e9\n");
    QTest::newRow("fcharset0 in Windows-1251") << QByteArray(
        "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}{\\f1\\fcharset0 Times;}}\\f0 \\'cc\\'e8\\'f0 "
        "{\\f1 caf\\'e9}\\par}")
        << QStringLiteral("\u041c\u0438\u0440 caf\u00e9\n");
    QTest::newRow("fcharset128 Shift-JIS") << charsetRtf(128, "\\'82\\'b1\\'82\\'f1\\'82\\'c9\\'82\\'bf\\'82\\'cd")
                                           << QStringLiteral("\u3053\u3093\u306b\u3061\u306f A\u00e9\n");
    QTest::newRow("fcharset129 Korean") << charsetRtf(129, "\\'be\\'c8\\'b3\\'e7")
                                        << QStringLiteral("\uc548\ub155 A\u00e9\n");
    QTest::newRow("fcharset134 GBK") << charsetRtf(134, "\\'c4\\'e3\\'ba\\'c3") << QStringLiteral("\u4f60\u597d A\u00e9\n");
    QTest::newRow("pc") << QByteArray("{\\rtf1\\pc{\\fonttbl{\\f0 Courier;}}\\f0 caf\\'82 \\'ab \\'b0\\par}")
                        << QStringLiteral("caf\u00e9 \u00bd \u2591\n");
    QTest::newRow("pca") << QByteArray("{\\rtf1\\pca{\\fonttbl{\\f0 Courier;}}\\f0 caf\\'82 \\'9d\\par}")
                         << QStringLiteral("caf\u00e9 \u00d8\n");
    // A destination marked as one the reader may skip, and index and contents entries, are not
    // the page's text.
    QTest::newRow("hidden destinations") << QByteArray(
        "{\\rtf1\\ansi A{\\* skipped}B{\\xe{\\v Index entry}}C{\\tc Heading \\tcl2}D{\\tcn Other}E\\par}")
        << QStringLiteral("ABCDE\n");
  }
  void rtfTextMatchesUnrtf() {
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    const auto text = CameraCoreRtfReader::plainText(rtf);
    QVERIFY(text);
    QCOMPARE(*text, expected);
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    if (unrtf.isEmpty()) QSKIP("unrtf is not installed (scripts/bootstrap)");
    const QString path = documentFixture(m_dir, QStringLiteral("compare.rtf"), rtf);
    QProcess process;
    process.start(unrtf, {QStringLiteral("--html"), path});
    QVERIFY(process.waitForFinished(20000));
    QString html = QString::fromUtf8(process.readAllStandardOutput());
    // Its cells end in table tags and its characters come as entities.
    html.replace(QStringLiteral("<td"), QStringLiteral(" <td"));
    const QString theirs = QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
    QCOMPARE(text->simplified(), theirs);
  }

  // What unrtf itself misreads (it drops Hebrew's final letters, takes Big5's trail bytes in the
  // letter range for text of their own, and skips one byte of a two-byte "\\uc2" fallback): read as
  // the code pages and the format define them.
  void rtfCharsetsUnrtfMisreads_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fcharset177 Hebrew") << charsetRtf(177, "\\'f9\\'ec\\'e5\\'ed")
                                        << QStringLiteral("\u05e9\u05dc\u05d5\u05dd A\u00e9\n");
    QTest::newRow("fcharset136 Big5, trail bytes as letters") << charsetRtf(136, "\\'a7A\\'a6n")
                                                              << QStringLiteral("\u4f60\u597d A\u00e9\n");
    QTest::newRow("ansicpg950, raw bytes") << QByteArray("{\\rtf1\\ansi\\ansicpg950{\\fonttbl{\\f0 MingLiU;}}\\f0 \xa4\xa4\xa4\xe5\\par}")
                                           << QStringLiteral("\u4e2d\u6587\n");
    QTest::newRow("a Unicode word and its double-byte fallback")
        << QByteArray("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 SimSun;}}\\f0\\uc2 \\u20320\\'c4\\'e3\\u22909\\'ba\\'c3\\par}")
        << QStringLiteral("\u4f60\u597d\n");
  }
  void rtfCharsetsUnrtfMisreads() {
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QCOMPARE(CameraCoreRtfReader::plainText(rtf), std::optional<QString>(expected));
  }

  // A long RTF is cut to the same number of lines as a plain text, whatever ends its lines:
  // 70,000 paragraphs are never all laid out.
  void rtfLinesAreCappedAsPlainText_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("lineEnd");
    QTest::newRow("par") << QByteArray("Line\\par\n") << QStringLiteral("\n");
    QTest::newRow("line") << QByteArray("Line\\line ") << QStringLiteral("\n");
    QTest::newRow("U+2029") << QByteArray("Line\\u8233?") << QStringLiteral("\u2029");
    QTest::newRow("U+2028") << QByteArray("Line\\u8232?") << QStringLiteral("\u2028");
    QTest::newRow("CR") << QByteArray("Line\\u13?") << QStringLiteral("\r");
    QTest::newRow("CRLF, once") << QByteArray("Line\\u13?\\u10?") << QStringLiteral("\r");
  }
  void rtfLinesAreCappedAsPlainText() {
    QFETCH(QByteArray, line);
    QFETCH(QString, lineEnd);
    QByteArray many("{\\rtf1\\ansi ");
    for (int i = 0; i < 70000; ++i) many += line;
    many += "}";
    const auto text = CameraCoreRtfReader::plainText(many, 64 * 1024, 512);
    QVERIFY(text);
    QCOMPARE(text->count(lineEnd), 512);
    const auto rendered =
        CameraCoreDocumentThumbnailRenderer::render(documentFixture(m_dir, QStringLiteral("long.rtf"), many));
    QVERIFY(rendered.result);
  }

  // A plain text's page holds as many lines whatever ends them, and a line end is never cut in two.
  void textLinesAreCappedWhateverEndsThem_data() {
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("CR") << QByteArray("\r");
    QTest::newRow("CRLF") << QByteArray("\r\n");
    QTest::newRow("U+2028") << QByteArray("\xe2\x80\xa8");
    QTest::newRow("U+2029") << QByteArray("\xe2\x80\xa9");
    QTest::newRow("NEL") << QByteArray("\xc2\x85");
  }
  void textLinesAreCappedWhateverEndsThem() {
    QFETCH(QByteArray, lineEnd);
    QByteArray text;
    for (int i = 0; i < 300000; ++i) text += "x" + lineEnd;
    const QByteArray start = CameraCoreDocumentThumbnailRenderer::textStart(text, 64 * 1024, 512);
    QCOMPARE(start, text.left(512 * (1 + lineEnd.size())));
    // Cut by size alone: after the last whole line end.
    const QByteArray bySize = CameraCoreDocumentThumbnailRenderer::textStart(text, 1000, 0);
    QVERIFY(bySize.endsWith(lineEnd));
    QCOMPARE(bySize.size() % (1 + lineEnd.size()), 0);
  }

  // A document larger than any memory: the reader takes its text from the start of the stream and
  // stops once the page is full, having read only a little of it; a picture before the text is
  // read through block by block.
  void rtfIsReadOnlyAsFarAsThePageNeeds() {
    EndlessRtf endless(QByteArrayLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Sans;}}"), QByteArrayLiteral("Line of text\\par\n"));
    QVERIFY(endless.open(QIODevice::ReadOnly));
    const auto text = CameraCoreRtfReader::plainText(endless, 64 * 1024);
    QVERIFY(text);
    QCOMPARE(text->size(), 64 * 1024);
    QVERIFY(text->startsWith(QStringLiteral("Line of text\nLine of text\n")));
    QVERIFY2(endless.produced() < 2 << 20, qPrintable(QString::number(endless.produced())));

    EndlessRtf picture(QByteArrayLiteral("{\\rtf1{\\pict\\pngblip "), QByteArrayLiteral("0123456789abcdef"), 64 << 20,
                       QByteArrayLiteral("}After the picture\\par}"));
    QVERIFY(picture.open(QIODevice::ReadOnly));
    QCOMPARE(CameraCoreRtfReader::plainText(picture, 1000), std::optional<QString>(QStringLiteral("After the picture\n")));
  }

  void badInputIsRefusedWithItsText() {
    namespace Renderer = CameraCoreDocumentThumbnailRenderer;
    const auto textAsPng = Renderer::render(documentFixture(m_dir, QStringLiteral("fake.png"), "just some words"));
    QVERIFY(!textAsPng.result);
    QCOMPARE(textAsPng.errorDescription, QStringLiteral("Could not read the selected file."));
    const auto script = Renderer::render(documentFixture(m_dir, QStringLiteral("go.sh"), "#!/bin/sh\n"));
    QCOMPARE(script.errorDescription, QStringLiteral("That file type is not supported for CameraCore overlays."));
    const auto brokenPdf = Renderer::render(documentFixture(m_dir, QStringLiteral("broken.pdf"), "%PDF-1.4 nothing"));
    QVERIFY(!brokenPdf.result);
    // Garbage RTF never brings the renderer down.
    QByteArray garbage("{\\rtf1 \\'zz \\u99999999999 \\uc99 {{{{{\\*\\\\");
    for (int i = 0; i < 2000; ++i) garbage.append(char((i * 37) % 256));
    garbage += QByteArray(10000, '{');
    const auto rtf = Renderer::render(documentFixture(m_dir, QStringLiteral("garbage.rtf"), garbage));
    QVERIFY(rtf.result || !rtf.errorDescription.isEmpty());
    QVERIFY(!Renderer::render(documentFixture(m_dir, QStringLiteral("notrtf.rtf"), "hello")).result);
  }
};

QUILLORA_TEST_MAIN(CameraCoreDocumentRendererTest)
#include "test_camera_core_document_renderer.moc"
