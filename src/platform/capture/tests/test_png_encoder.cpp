#include "platform/testing/test_registry.h"
#include "platform/capture/png_encoder.h"

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

namespace {

QImage noise(int width, int height, QImage::Format format, quint32 seed) {
  QImage image(width, height, format);
  QRandomGenerator random(seed);
  const bool opaque = !image.hasAlphaChannel();
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) row[x] = random.generate() | (opaque ? 0xff000000u : 0u);
  }
  return image;
}

QImage gradient(int width, int height, bool alpha) {
  QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgba(x * 255 / std::max(1, width - 1), y * 255 / std::max(1, height - 1), (x + 2 * y) & 0xff,
                                 alpha ? (x * 7 + y * 3) & 0xff : 0xff));
  return image;
}

// Flat panels, repeated text and a gradient: long runs and repeats, as on a desktop.
QImage desktop(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient background(0, 0, width, height);
  background.setColorAt(0, QColor(30, 60, 120));
  background.setColorAt(1, QColor(200, 120, 40));
  painter.fillRect(image.rect(), background);
  QRandomGenerator random(7);
  for (int i = 0; i < 40; ++i) {
    const QRect panel(random.bounded(width), random.bounded(height), 60 + random.bounded(400), 30 + random.bounded(200));
    painter.fillRect(panel, QColor::fromRgb(random.generate() | 0xff000000));
    painter.drawText(panel.adjusted(4, 4, -4, -4), Qt::TextWordWrap, QStringLiteral("Quarterly report, draft %1").arg(i));
  }
  return image;
}

// What a reader must see: straight RGBA bytes, row after row.
QByteArray rgbaBytes(const QImage& image) {
  const QImage straight = image.convertToFormat(QImage::Format_RGBA8888);
  QByteArray bytes;
  for (int y = 0; y < straight.height(); ++y)
    bytes.append(reinterpret_cast<const char*>(straight.constScanLine(y)), qsizetype(straight.width()) * 4);
  return bytes;
}

quint32 bigEndian(const QByteArray& bytes, qsizetype at) {
  const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + at);
  return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// Walks the chunks with their CRCs and inflates the joined IDAT data with zlib, which checks the
// one Adler-32. Empty when all is well, else what is wrong; `idats` counts the IDAT chunks.
QString checkStream(const QByteArray& png, int* idats) {
  if (!png.startsWith(QByteArray::fromHex("89504e470d0a1a0a"))) return QStringLiteral("no PNG signature");
  QByteArray compressed;
  qsizetype at = 8;
  quint32 width = 0, height = 0, channels = 0;
  *idats = 0;
  while (at + 12 <= png.size()) {
    const quint32 length = bigEndian(png, at);
    const QByteArray type = png.mid(at + 4, 4);
    if (at + 12 + qsizetype(length) > png.size()) return QStringLiteral("chunk past the end");
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(png.constData() + at + 4), uInt(length + 4)));
    if (crc != bigEndian(png, at + 8 + length)) return QStringLiteral("bad CRC in ") + QString::fromLatin1(type);
    if (type == "IHDR") {
      width = bigEndian(png, at + 8);
      height = bigEndian(png, at + 12);
      channels = png[at + 17] == 6 ? 4 : 3;
    } else if (type == "IDAT") {
      compressed += png.mid(at + 8, length);
      ++*idats;
    } else if (type == "IEND") {
      break;
    }
    at += 12 + length;
  }
  QByteArray raw(qsizetype(height) * (1 + qsizetype(width) * channels) + 1, Qt::Uninitialized);
  uLongf rawLength = uLongf(raw.size());
  const int result = uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawLength,
                                reinterpret_cast<const Bytef*>(compressed.constData()), uLong(compressed.size()));
  if (result != Z_OK) return QStringLiteral("zlib: error %1").arg(result);
  if (rawLength != uLongf(raw.size() - 1)) return QStringLiteral("zlib: %1 bytes inflated").arg(rawLength);
  return {};
}

QString convertExecutable() { return QStandardPaths::findExecutable(QStringLiteral("convert")); }

}  // namespace

class PngEncoderTest : public QObject {
  Q_OBJECT
 private slots:
  void roundTripsPixelIdentical_data() {
    QTest::addColumn<QImage>("image");
    QTest::addColumn<bool>("manyStrips");
    QTest::newRow("noise") << noise(1200, 700, QImage::Format_RGB32, 1) << true;
    QTest::newRow("noise with alpha") << noise(700, 500, QImage::Format_ARGB32, 2) << true;
    QTest::newRow("gradient") << gradient(1920, 300, false) << true;
    QTest::newRow("gradient with alpha") << gradient(1000, 400, true) << true;
    QTest::newRow("desktop") << desktop(1600, 900) << true;
    QTest::newRow("1x1") << gradient(1, 1, false) << false;
    QTest::newRow("1x1 with alpha") << noise(1, 1, QImage::Format_ARGB32, 3) << false;
    QTest::newRow("4096x1") << gradient(4096, 1, false) << false;
    QTest::newRow("4096x1 with alpha") << noise(4096, 1, QImage::Format_ARGB32, 4) << false;
    // An opaque window still as a 32-bit visual delivers it: written as RGB, read back the same.
    QTest::newRow("opaque premultiplied") << desktop(640, 480).convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                          << false;
    QTest::newRow("RGB888, odd size") << gradient(333, 217, false).convertToFormat(QImage::Format_RGB888) << false;
    QTest::newRow("RGBA8888") << noise(300, 200, QImage::Format_ARGB32, 5).convertToFormat(QImage::Format_RGBA8888)
                              << false;
    QTest::newRow("grey") << gradient(256, 64, false).convertToFormat(QImage::Format_Grayscale8) << false;
  }
  void roundTripsPixelIdentical() {
    QFETCH(QImage, image);
    QFETCH(bool, manyStrips);
    const QString convert = convertExecutable();
    QVERIFY2(!convert.isEmpty(), "ImageMagick's convert is not installed (scripts/bootstrap installs it)");
    QTemporaryDir scratch;
    const QByteArray expected = rgbaBytes(image);
    for (const auto compression : {PngEncoder::Compression::fast, PngEncoder::Compression::none}) {
      const QByteArray png = PngEncoder::encode(image, compression);
      QVERIFY(!png.isEmpty());
      int idats = 0;
      const QString problem = checkStream(png, &idats);
      QVERIFY2(problem.isEmpty(), qPrintable(problem));
      // The zlib header's and the checksum's chunks around the strips: more than one strip
      // means the join was exercised (there are strips enough even on one CPU).
      if (manyStrips) QVERIFY2(idats > 3, qPrintable(QString::number(idats)));

      const QImage qt = QImage::fromData(png, "PNG");
      QCOMPARE(qt.size(), image.size());
      QVERIFY(rgbaBytes(qt) == expected);

      const QString path = scratch.filePath(QStringLiteral("still.png"));
      QFile::remove(path);
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(png);
      file.close();
      QProcess magick;
      magick.start(convert, {path, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("RGBA:-")});
      QVERIFY(magick.waitForFinished(60000));
      QCOMPARE(magick.exitCode(), 0);
      QVERIFY2(magick.readAllStandardOutput() == expected, "ImageMagick reads other pixels");
    }
  }

  void opaqueImagesAreWrittenAsRGB() {
    // An alpha format whose pixels are all opaque saves a quarter of the bytes as RGB.
    const QByteArray png = PngEncoder::encode(desktop(200, 100).convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(int(png[8 + 8 + 9]), 2);  // IHDR colour type: RGB
    const QByteArray translucent = PngEncoder::encode(gradient(200, 100, true));
    QCOMPARE(int(translucent[8 + 8 + 9]), 6);  // RGBA
  }

  void emptyImagesGiveNoBytes_data() {
    QTest::addColumn<QImage>("image");
    QTest::newRow("null") << QImage();
    QTest::newRow("0 wide") << QImage(0, 10, QImage::Format_RGB32);
    QTest::newRow("0 high") << QImage(10, 0, QImage::Format_RGB32);
  }
  void emptyImagesGiveNoBytes() {
    QFETCH(QImage, image);
    QString error;
    QVERIFY(PngEncoder::encode(image, PngEncoder::Compression::fast, &error).isEmpty());
    QCOMPARE(error, QStringLiteral("the image is empty"));
  }

  void deepImagesAreLeftToQt() {
    QVERIFY(PngEncoder::handles(QImage(4, 4, QImage::Format_RGB32)));
    QVERIFY(PngEncoder::handles(QImage(4, 4, QImage::Format_Indexed8)));
    QVERIFY(!PngEncoder::handles(QImage(4, 4, QImage::Format_RGBA64)));
    QVERIFY(!PngEncoder::handles(QImage(4, 4, QImage::Format_Grayscale16)));
  }
};

QUILLORA_TEST_MAIN(PngEncoderTest)
#include "test_png_encoder.moc"
