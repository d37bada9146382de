#include "platform/testing/test_registry.h"
#include "capture/screenshot/embedded_picture_scan.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QTest>

namespace {

QByteArray encoded(const char* format) {
  QImage image(40, 24, QImage::Format_RGB32);
  QRandomGenerator random(11);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, random.generate() | 0xff000000u);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

QByteArray wrapped(const QByteArray& text, const QByteArray& lineBreak) {
  QByteArray out;
  for (qsizetype at = 0; at < text.size(); at += 76) out += text.mid(at, 76) + lineBreak;
  return out;
}

}  // namespace

// A picture in bytes a rewrite would carry over is found however the writer spelt it (as it is,
// base64 as XML, JSON or a data address writes it, hexadecimal); words, a hash, base64 of other
// bytes are not taken for one.
class EmbeddedPictureScanTest : public QObject {
  Q_OBJECT
 private slots:
  void aPictureIsFoundHoweverItIsSpelt_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("holds");
    const QByteArray jpeg = encoded("JPEG"), base64 = jpeg.toBase64();
    QTest::newRow("a JPEG as it is, after words") << "Preview: " + jpeg << true;
    QTest::newRow("base64 in lines") << wrapped(base64, "\n") << true;
    QTest::newRow("base64 in an XML packet's lines") << "<image>" + wrapped(base64, "&#xA;") + "</image>" << true;
    QTest::newRow("a data address") << "<img src=\"data:image/jpeg;base64," + base64 + "\">" << true;
    QTest::newRow("URL-safe base64") << jpeg.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) << true;
    QTest::newRow("hexadecimal") << jpeg.toHex() << true;
    // As PHP writes JSON: every slash escaped.
    QTest::newRow("JSON with its slashes escaped")
        << "{\"preview\":\"data:image\\/jpeg;base64," + QByteArray(base64).replace("/", "\\/") + "\"}" << true;
    QTest::newRow("a BMP, in base64") << encoded("BMP").toBase64() << true;
    QTest::newRow("words") << QByteArray("Scanned at the front desk on Monday; Artist: Ann; Copyright 2026").repeated(8) << false;
    QTest::newRow("a hash") << QByteArray("d41d8cd98f00b204e9800998ecf8427e").repeated(4) << false;
    QTest::newRow("base64 of words") << QByteArray("The quick brown fox jumps over the lazy dog. ").repeated(20).toBase64() << false;
    QTest::newRow("JSON of words with escaped slashes")
        << QByteArray("{\"path\":\"C:\\/Users\\/ann\\/Pictures\\/shot.png\",\"size\":\"1200x400\"}") << false;
  }
  void aPictureIsFoundHoweverItIsSpelt() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, holds);
    QCOMPARE(EmbeddedPictureScan::holdsPicture(bytes), holds);
  }
};

QUILLORA_TEST_MAIN(EmbeddedPictureScanTest)
#include "test_embedded_picture_scan.moc"
