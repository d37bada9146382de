#include "capture/screenshot/embedded_picture_scan.h"

#include <algorithm>
#include <array>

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

bool scan(const QByteArray& bytes, int depth) {
  for (const QByteArray& signature : signatures())
    if (bytes.contains(signature)) return true;
  if (holdsBmp(bytes)) return true;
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
      if (scan(decoded, depth + 1)) return true;
    }
    if (std::all_of(run.cbegin(), run.cend(), isHex))
      for (int skip = 0; skip < 2; ++skip)
        if (scan(QByteArray::fromHex(run.mid(skip)), depth + 1)) return true;
  }
  return false;
}

}  // namespace

bool holdsPicture(const QByteArray& bytes) { return scan(bytes, 0); }

}  // namespace EmbeddedPictureScan
