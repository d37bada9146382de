#include "platform/testing/test_registry.h"
#include "platform/capture/jpeg_encoder.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

Q_DECLARE_METATYPE(JpegEncoder::ChromaSampling)

namespace {

// Smooth colour with some grain: what a JPEG of a screen or a photo holds.
QImage jpegTestPicture(int width, int height, QImage::Format format) {
  QImage image(width, height, QImage::Format_RGB32);
  QRandomGenerator random(11);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgb((x * 255 / width + random.bounded(12)) & 0xff, (y * 255 / height) & 0xff,
                                ((x + y) * 3 + random.bounded(8)) & 0xff));
  image.setDotsPerMeterX(5669);  // 144 dpi
  image.setDotsPerMeterY(3780);  // 96 dpi
  return image.convertToFormat(format);
}

QByteArray qtJpeg(const QImage& image, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(quality);
  return writer.write(image) ? bytes : QByteArray();
}

QImage noise(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QRandomGenerator random(5);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) row[x] = random.generate() | 0xff000000u;
  }
  return image;
}

// Tightly packed RGB rows, whatever the image's stride.
QByteArray rgbBytes(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  QByteArray bytes;
  bytes.reserve(qsizetype(rgb.width()) * rgb.height() * 3);
  for (int y = 0; y < rgb.height(); ++y)
    bytes.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), qsizetype(rgb.width()) * 3);
  return bytes;
}

enum class Decoder { qt, djpeg, imageMagick };

// The file's pixels as packed RGB through one decoder; empty when it refuses the file.
QByteArray decodedBy(Decoder decoder, const QByteArray& jpeg, const QTemporaryDir& scratch) {
  if (decoder == Decoder::qt) return rgbBytes(QImage::fromData(jpeg, "JPEG"));
  const QString path = scratch.filePath(QStringLiteral("still.jpg"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(jpeg) != jpeg.size()) return {};
  file.close();
  QProcess process;
  if (decoder == Decoder::djpeg)
    process.start(QStandardPaths::findExecutable(QStringLiteral("djpeg")), {QStringLiteral("-ppm"), path});
  else
    process.start(QStandardPaths::findExecutable(QStringLiteral("convert")),
                  {path, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("RGB:-")});
  if (!process.waitForFinished(120000) || process.exitCode() != 0) return {};
  const QByteArray out = process.readAllStandardOutput();
  return decoder == Decoder::djpeg ? rgbBytes(QImage::fromData(out, "PPM")) : out;
}

int largestDifference(const QByteArray& a, const QByteArray& b) {
  int largest = 0;
  for (qsizetype i = 0; i < a.size(); ++i) largest = std::max(largest, std::abs(int(uchar(a[i])) - int(uchar(b[i]))));
  return largest;
}

// Restart markers in the file: the joins between strips. Outside the headers, 0xFF is always
// followed by 0x00 (stuffing) or a marker.
int restartMarkers(const QByteArray& jpeg) {
  int count = 0;
  for (qsizetype i = 0; i + 1 < jpeg.size(); ++i)
    if (uchar(jpeg[i]) == 0xff && uchar(jpeg[i + 1]) >= 0xd0 && uchar(jpeg[i + 1]) <= 0xd7) ++count;
  return count;
}

}  // namespace

class JpegEncoderTest : public QObject {
  Q_OBJECT
 private slots:
  // Same settings as Qt's writer: the decoded pixels and the header's resolution match, so a
  // user's file does not change with the writer that made it.
  void matchesQtsWriter_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("quality");
    QTest::newRow("RGB32 at 100") << int(QImage::Format_RGB32) << 100;
    QTest::newRow("RGB32 at 75") << int(QImage::Format_RGB32) << 75;
    QTest::newRow("RGB888 at 90") << int(QImage::Format_RGB888) << 90;
    QTest::newRow("opaque premultiplied ARGB32") << int(QImage::Format_ARGB32_Premultiplied) << 100;
    QTest::newRow("opaque RGBA8888") << int(QImage::Format_RGBA8888) << 50;
  }
  void matchesQtsWriter() {
    QFETCH(int, format);
    QFETCH(int, quality);
    // Odd sizes: partial blocks at the right and bottom edges.
    const QImage image = jpegTestPicture(333, 117, QImage::Format(format));
    QVERIFY(JpegEncoder::handles(image));
    QString error;
    const QByteArray ours = JpegEncoder::encode(image, quality, &error);
    QVERIFY2(!ours.isEmpty(), qPrintable(error));
    const QByteArray theirs = qtJpeg(image, quality);
    QVERIFY(!theirs.isEmpty());
    const QImage decodedOurs = QImage::fromData(ours, "JPEG").convertToFormat(QImage::Format_RGB32);
    const QImage decodedTheirs = QImage::fromData(theirs, "JPEG").convertToFormat(QImage::Format_RGB32);
    QCOMPARE(decodedOurs.size(), image.size());
    QCOMPARE(decodedOurs, decodedTheirs);
    QCOMPARE(decodedOurs.dotsPerMeterX(), decodedTheirs.dotsPerMeterX());
    QCOMPARE(decodedOurs.dotsPerMeterY(), decodedTheirs.dotsPerMeterY());
  }

  // A large still is encoded in strips at once and joined with restart markers: every decoder
  // reads the joined file, and to the same pixels as the image encoded in one piece.
  void stripsDecodeAsTheWholeImage_data() {
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("stripRows");  // 0: the automatic cut
    QTest::addColumn<int>("quality");
    QTest::addColumn<JpegEncoder::ChromaSampling>("sampling");
    using S = JpegEncoder::ChromaSampling;
    // Colour sampled otherwise makes MCUs of other sizes: strips still take whole MCU rows.
    QTest::newRow("4:4:4") << jpegTestPicture(333, 117, QImage::Format_RGB32) << 20 << 92 << S::s444;
    QTest::newRow("4:2:2") << jpegTestPicture(333, 117, QImage::Format_RGB32) << 20 << 92 << S::s422;
    QTest::newRow("4:4:0") << jpegTestPicture(333, 117, QImage::Format_RGB32) << 20 << 92 << S::s440;
    QTest::newRow("4:1:1") << jpegTestPicture(333, 117, QImage::Format_RGB32) << 20 << 92 << S::s411;
    QTest::newRow("noise") << noise(640, 480) << 16 << 100 << S::s420;
    QTest::newRow("gradient") << jpegTestPicture(1920, 300, QImage::Format_RGB32) << 48 << 75 << S::s420;
    QTest::newRow("1x1") << jpegTestPicture(1, 1, QImage::Format_RGB32) << 16 << 100 << S::s420;
    QTest::newRow("4096x1") << jpegTestPicture(4096, 1, QImage::Format_RGB32) << 16 << 100 << S::s420;
    QTest::newRow("17x33") << jpegTestPicture(17, 33, QImage::Format_RGB32) << 16 << 100 << S::s420;
    // Rounded up to whole MCU rows; partial blocks at the right and at the bottom.
    QTest::newRow("RGB888, 333x117") << jpegTestPicture(333, 117, QImage::Format_RGB888) << 20 << 90 << S::s420;
    QTest::newRow("opaque RGBA8888") << jpegTestPicture(250, 70, QImage::Format_RGBA8888) << 32 << 100 << S::s420;
    const QImage fourK = jpegTestPicture(3840, 2160, QImage::Format_RGB32);
    // 135 strips: the restart numbers wrap round many times.
    QTest::newRow("4K, a strip per MCU row") << fourK << 16 << 100 << S::s420;
    QTest::newRow("4K, automatic") << fourK << 0 << 100 << S::s420;
  }
  void stripsDecodeAsTheWholeImage() {
    QFETCH(QImage, image);
    QFETCH(int, stripRows);
    QFETCH(int, quality);
    QFETCH(JpegEncoder::ChromaSampling, sampling);
    QTemporaryDir scratch;
    QString error;
    const QByteArray whole = JpegEncoder::encode(image, quality, &error, JpegEncoder::Strips::whole, sampling);
    QVERIFY2(!whole.isEmpty(), qPrintable(error));
    QCOMPARE(restartMarkers(whole), 0);
    const QByteArray strips = stripRows > 0 ? JpegEncoder::encodeInStrips(image, quality, stripRows, &error, sampling)
                                            : JpegEncoder::encode(image, quality, &error);
    QVERIFY2(!strips.isEmpty(), qPrintable(error));
    if (stripRows > 0) {
      using S = JpegEncoder::ChromaSampling;
      const int mcuHeight = sampling == S::s420 || sampling == S::s440 ? 16 : 8;
      const int mcuRowsPerStrip = (stripRows + mcuHeight - 1) / mcuHeight;
      const int stripCount = ((image.height() + mcuHeight - 1) / mcuHeight + mcuRowsPerStrip - 1) / mcuRowsPerStrip;
      QCOMPARE(restartMarkers(strips), stripCount - 1);
      // The file says how its colour was sampled.
      const QString path = scratch.filePath(QStringLiteral("sampled.jpg"));
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly) && file.write(strips) == strips.size());
      file.close();
      QCOMPARE(JpegEncoder::chromaSamplingOf(path), std::optional<JpegEncoder::ChromaSampling>(sampling));
    }
    const QImage qt = QImage::fromData(strips, "JPEG");
    QCOMPARE(qt.size(), image.size());
    QCOMPARE(qt.dotsPerMeterX(), QImage::fromData(whole, "JPEG").dotsPerMeterX());
    QCOMPARE(qt.dotsPerMeterY(), QImage::fromData(whole, "JPEG").dotsPerMeterY());
    for (const Decoder decoder : {Decoder::qt, Decoder::djpeg, Decoder::imageMagick}) {
      const QByteArray expected = decodedBy(decoder, whole, scratch);
      const QByteArray actual = decodedBy(decoder, strips, scratch);
      QCOMPARE(expected.size(), qsizetype(image.width()) * image.height() * 3);
      QCOMPARE(actual.size(), expected.size());
      QVERIFY2(largestDifference(actual, expected) <= 1, qPrintable(QString::number(int(decoder))));
    }
  }

  // Written to a file straight from the strips: the same bytes as in memory.
  void writesTheSameFileItEncodes() {
    const QImage image = jpegTestPicture(1280, 720, QImage::Format_RGB32);
    QTemporaryDir scratch;
    QFile file(scratch.filePath(QStringLiteral("still.jpg")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QString error;
    QVERIFY2(JpegEncoder::writeTo(int(file.handle()), image, 95, &error), qPrintable(error));
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), JpegEncoder::encode(image, 95));
  }

  // TurboJPEG takes settings from its environment (progressive, arithmetic coding, restarts,
  // tables of the image's own): strips made so cannot be joined, and the image is encoded in
  // one piece instead of joined into a broken file.
  void anEncoderSetUpOtherwiseWritesOnePiece_data() {
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("restarts") << QByteArray("TJ_RESTART") << QByteArray("1");
    QTest::newRow("progressive") << QByteArray("TJ_PROGRESSIVE") << QByteArray("1");
    QTest::newRow("arithmetic") << QByteArray("TJ_ARITHMETIC") << QByteArray("1");
    QTest::newRow("optimised tables") << QByteArray("TJ_OPTIMIZE") << QByteArray("1");
  }
  void anEncoderSetUpOtherwiseWritesOnePiece() {
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    const QImage image = jpegTestPicture(333, 117, QImage::Format_RGB32);
    const QByteArray plain = JpegEncoder::encode(image, 90, nullptr, JpegEncoder::Strips::whole);
    qputenv(variable.constData(), value);
    const QByteArray strips = JpegEncoder::encodeInStrips(image, 90, 48);
    qunsetenv(variable.constData());
    QVERIFY(!strips.isEmpty());
    const QImage decoded = QImage::fromData(strips, "JPEG");
    QCOMPARE(decoded.size(), image.size());
    QVERIFY(largestDifference(rgbBytes(decoded), rgbBytes(QImage::fromData(plain, "JPEG"))) <= 1);
  }

  // Transparency, metadata and deep formats stay with Qt's writer, which knows what to do.
  void leavesTheRestToQt() {
    QImage translucent = jpegTestPicture(8, 8, QImage::Format_ARGB32);
    translucent.setPixel(3, 3, qRgba(1, 2, 3, 4));
    QVERIFY(!JpegEncoder::handles(translucent));
    QImage withText = jpegTestPicture(8, 8, QImage::Format_RGB32);
    withText.setText(QStringLiteral("Description"), QStringLiteral("x"));
    QVERIFY(!JpegEncoder::handles(withText));
    QImage withColourSpace = jpegTestPicture(8, 8, QImage::Format_RGB32);
    withColourSpace.setColorSpace(QColorSpace::DisplayP3);
    QVERIFY(!JpegEncoder::handles(withColourSpace));
    QVERIFY(!JpegEncoder::handles(jpegTestPicture(8, 8, QImage::Format_RGBX64)));
    QVERIFY(!JpegEncoder::handles(QImage()));
    QString error;
    QVERIFY(JpegEncoder::encode(QImage(), 90, &error).isEmpty());
    QVERIFY(!error.isEmpty());
  }
};

QUILLORA_TEST_MAIN(JpegEncoderTest)
#include "test_jpeg_encoder.moc"
