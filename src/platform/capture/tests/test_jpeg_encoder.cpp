#include "platform/testing/test_registry.h"
#include "platform/capture/jpeg_encoder.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTest>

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
