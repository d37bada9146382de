#include "capture/screenshot/embedded_picture_scan.h"

#include <algorithm>
#include <array>
#include <limits>

#include <zlib.h>

namespace EmbeddedPictureScan {
namespace {

// How each kind of picture stream starts (a HEIF or WebP file by its box or chunk name).
const std::array<QByteArray, 12>& signatures() {
  static const std::array<QByteArray, 12> kSignatures{
      QByteArray("\xff\xd8\xff", 3),   QByteArray("\x89PNG\r\n\x1a\n", 8), QByteArray("GIF87a"),
      QByteArray("GIF89a"),            QByteArray("II*\0", 4),             QByteArray("MM\0*", 4),
      QByteArray("jP  \r\n\x87\n", 8), QByteArray("WEBPVP8"),              QByteArray("ftyphei"),
      QByteArray("ftypmif1"),          QByteArray("ftypavif"),
      QByteArray("\xff\x4f\xff\x51", 4)};  // a bare JPEG 2000 codestream
  return kSignatures;
}

bool isSpeltCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
         c == '=' || c == '-' || c == '_';
}
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Fewer characters than this spell no picture (the smallest JPEG is larger).
constexpr qsizetype kShortestSpelt = 64;

quint32 littleEndian32(const QByteArray& bytes, qsizetype at) {
  quint32 value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | quint8(bytes.at(at + i));
  return value;
}

// A BMP file, anywhere in `bytes`: its two letters alone are too common to go by, so its header
// has to hold together (reserved zeros, a header size one of its versions has, its pixels after it).
bool holdsBmp(const QByteArray& bytes) {
  for (qsizetype at = bytes.indexOf("BM"); at >= 0 && at + 18 <= bytes.size(); at = bytes.indexOf("BM", at + 1)) {
    const quint32 size = littleEndian32(bytes, at + 2), pixels = littleEndian32(bytes, at + 10);
    const quint32 header = littleEndian32(bytes, at + 14);
    const bool knownHeader = header == 12 || header == 40 || header == 52 || header == 56 || header == 64 ||
                             header == 108 || header == 124;
    if (littleEndian32(bytes, at + 6) == 0 && knownHeader && pixels >= 14 + header && size >= pixels) return true;
  }
  return false;
}

// More than this, inflated from the streams of one scan, is not looked through: what is behind
// it may be a picture, and cannot be told.
constexpr qsizetype kMostInflated = qsizetype(32) << 20;

// Whether a gzip or zlib stream may start at `at` (four bytes at least are left): its header's
// fixed fields and check hold.
bool startsStream(const uchar* at) {
  const uchar first = at[0], second = at[1];
  if (first == 0x1f && second == 0x8b) return at[2] == 8 && (at[3] & 0xe0) == 0;
  // Deflate with a window of at most 32 KB, no preset dictionary, and the header's check.
  return (first & 0x0f) == 8 && (first >> 4) <= 7 && (second & 0x20) == 0 && ((first << 8) | second) % 31 == 0;
}

enum class Inflated { nothing, bytes, tooLarge };

// The stream at `at` inflated into `out`, as far as it goes (a stream cut short gives what it
// holds); nothing when it is no stream. Counts what it inflates against `budget`.
Inflated inflateAt(const QByteArray& bytes, qsizetype at, qsizetype& budget, QByteArray* out) {
  z_stream stream{};
  // 15 + 32: a window of any size, gzip or zlib by the header.
  if (inflateInit2(&stream, 15 + 32) != Z_OK) return Inflated::nothing;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData() + at));
  stream.avail_in = uInt(std::min<qsizetype>(bytes.size() - at, std::numeric_limits<uInt>::max()));
  out->clear();
  int result = Z_OK;
  while (result == Z_OK) {
    if (out->size() >= budget) {
      inflateEnd(&stream);
      return Inflated::tooLarge;
    }
    const qsizetype had = out->size(), room = std::min<qsizetype>(64 * 1024, budget - had);
    out->resize(had + room);
    stream.next_out = reinterpret_cast<Bytef*>(out->data() + had);
    stream.avail_out = uInt(room);
    result = inflate(&stream, Z_NO_FLUSH);
    out->resize(had + room - qsizetype(stream.avail_out));
  }
  inflateEnd(&stream);
  budget -= out->size();
  // Not a stream after all (bytes that only looked like a header): what came out is noise.
  if (result != Z_STREAM_END && result != Z_BUF_ERROR) return Inflated::nothing;
  return out->isEmpty() ? Inflated::nothing : Inflated::bytes;
}

bool scan(const QByteArray& bytes, int depth, qsizetype& budget);

// Whether a gzip or zlib stream in `bytes` holds a picture, or more than can be looked through.
bool compressedHoldsPicture(const QByteArray& bytes, int depth, qsizetype& budget) {
  QByteArray inflated;
  const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
  for (qsizetype at = 0; at + 4 <= bytes.size(); ++at) {
    if (!startsStream(data + at)) continue;
    switch (inflateAt(bytes, at, budget, &inflated)) {
      case Inflated::tooLarge: return true;
      case Inflated::bytes:
        if (scan(inflated, depth + 1, budget)) return true;
        break;
      case Inflated::nothing: break;
    }
  }
  return false;
}

bool scan(const QByteArray& bytes, int depth, qsizetype& budget) {
  for (const QByteArray& signature : signatures())
    if (bytes.contains(signature)) return true;
  if (holdsBmp(bytes)) return true;
  // Compressed bytes have no signature of their own (base64 of `gzip -c shot.jpg`): they are
  // inflated and looked into, a layer deeper than text is.
  if (depth < 3 && compressedHoldsPicture(bytes, depth, budget)) return true;
  // Text inside text (base64 of a packet holding base64) is looked into once more, no further.
  if (depth >= 2) return false;
  QByteArray text = bytes;
  // XML writers break long base64 lines with character references.
  for (const char* lineBreak : {"&#xA;", "&#xa;", "&#10;", "&#xD;", "&#xd;", "&#13;"}) text.replace(lineBreak, "");
  // JSON writers may escape every slash.
  text.replace("\\/", "/");
  for (qsizetype at = 0; at < text.size();) {
    if (!isSpeltCharacter(text.at(at))) {
      ++at;
      continue;
    }
    QByteArray run;
    for (; at < text.size() && (isSpeltCharacter(text.at(at)) || isSpace(text.at(at))); ++at)
      if (!isSpace(text.at(at))) run.append(text.at(at));
    if (run.size() < kShortestSpelt) continue;
    const bool urlSafe = run.contains('-') || run.contains('_');
    // The picture may start anywhere in the run: at each of the four places a base64 group can.
    for (int skip = 0; skip < 4; ++skip) {
      const QByteArray decoded = QByteArray::fromBase64(
          run.mid(skip), urlSafe ? QByteArray::Base64UrlEncoding : QByteArray::Base64Encoding);
      if (scan(decoded, depth + 1, budget)) return true;
    }
    if (std::all_of(run.cbegin(), run.cend(), isHex))
      for (int skip = 0; skip < 2; ++skip)
        if (scan(QByteArray::fromHex(run.mid(skip)), depth + 1, budget)) return true;
  }
  return false;
}

}  // namespace

bool holdsPicture(const QByteArray& bytes) {
  qsizetype budget = kMostInflated;
  return scan(bytes, 0, budget);
}

}  // namespace EmbeddedPictureScan
