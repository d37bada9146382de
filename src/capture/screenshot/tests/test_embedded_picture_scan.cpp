#include "platform/testing/test_registry.h"
#include "capture/screenshot/embedded_picture_scan.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QTest>

#include <zlib.h>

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

// `bytes` compressed as `gzip -c` (or, not `gzip`, as zlib's own stream) writes them.
QByteArray compressed(const QByteArray& bytes, bool gzip) {
  z_stream stream{};
  if (deflateInit2(&stream, 9, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))), Qt::Uninitialized);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
  stream.avail_in = uInt(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(out.size());
  const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
  out.resize(qsizetype(stream.total_out));
  deflateEnd(&stream);
  return done ? out : QByteArray();
}

// Noise with a zlib header's two bytes every 61 bytes: what only looks like the start of a stream.
QByteArray noiseWithStreamHeaders() {
  QByteArray noise(16 * 1024, Qt::Uninitialized);
  QRandomGenerator random(5);
  for (char& byte : noise) byte = char(random.bounded(256));
  for (qsizetype at = 0; at + 2 < noise.size(); at += 61) noise.replace(at, 2, "\x78\x9c");
  return noise;
}

}  // namespace

// A picture in bytes a rewrite would carry over is found however the writer spelt it (as it is,
// base64 as XML, JSON or a data address writes it, hexadecimal, compressed); words, a hash, base64
// of other bytes, compressed or not, are not taken for one; a stream too large to look through is.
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
    QTest::newRow("gzip of a JPEG, in base64") << compressed(jpeg, true).toBase64() << true;
    QTest::newRow("zlib of a JPEG, in base64 lines") << wrapped(compressed(jpeg, false).toBase64(), "\n") << true;
    QTest::newRow("zlib of a JPEG, as it is, after words") << "Preview: " + compressed(jpeg, false) << true;
    QTest::newRow("gzip of a JPEG's base64, as it is") << compressed(base64, true) << true;
    // 48 MB of nothing squeezed into 47 KB: more than is looked through, so it cannot be told.
    QTest::newRow("gzip larger than is looked through") << compressed(QByteArray(48 << 20, '\0'), true).toBase64() << true;
    QTest::newRow("gzip of words, in base64")
        << compressed(QByteArray("Scanned at the front desk on Monday. ").repeated(40), true).toBase64() << false;
    QTest::newRow("noise with what look like zlib headers") << noiseWithStreamHeaders() << false;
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
