#include "markup/png_text_chunks.h"

#include "capture/screenshot/embedded_picture_scan.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QXmlStreamReader>

#include <array>
#include <optional>

namespace PngTextChunks {
namespace {

const QString kImageNamespace = QStringLiteral("http://ns.adobe.com/xap/1.0/g/img/");
const QByteArray kXmpKeyword = "XML:com.adobe.xmp";

quint32 bigEndian32(const QByteArray& bytes, qsizetype at) {
  return (quint32(quint8(bytes.at(at))) << 24) | (quint32(quint8(bytes.at(at + 1))) << 16) |
         (quint32(quint8(bytes.at(at + 2))) << 8) | quint8(bytes.at(at + 3));
}

QByteArray bigEndian32Bytes(quint32 value) {
  QByteArray bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = char((value >> (24 - 8 * i)) & 0xff);
  return bytes;
}

quint32 crc32(const QByteArray& bytes) {
  static const std::array<quint32, 256> table = [] {
    std::array<quint32, 256> made{};
    for (quint32 n = 0; n < 256; ++n) {
      quint32 c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      made[n] = c;
    }
    return made;
  }();
  quint32 c = 0xffffffffu;
  for (const char byte : bytes) c = table[(c ^ quint8(byte)) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}


// Calls `each` with the type and data of every chunk of `png` after its signature.
template <typename Each>
void forEachChunk(const QByteArray& png, qsizetype from, Each each) {
  for (qsizetype at = from; at + 12 <= png.size();) {
    const qsizetype length = bigEndian32(png, at);
    if (length < 0 || at + 12 + length > png.size()) return;
    each(png.mid(at + 4, 4), png.mid(at + 8, length), at, 12 + length);
    at += 12 + length;
  }
}

QByteArray keywordOf(const QByteArray& data) { return data.left(data.indexOf('\0')); }

// A zlib stream inflated; none when it cannot be.
std::optional<QByteArray> inflated(const QByteArray& deflated) {
  // qUncompress wants the inflated size first; a generous guess grows as needed.
  const QByteArray out = qUncompress(bigEndian32Bytes(quint32(std::min<qsizetype>(deflated.size() * 8, 1 << 26))) + deflated);
  if (out.isEmpty()) return std::nullopt;
  return out;
}

// The chunk's text after its keyword (an iTXt's after its flags, language and translated keyword
// too), inflated when compressed; none when it cannot be read.
std::optional<QByteArray> textOf(const QByteArray& type, const QByteArray& data) {
  const qsizetype keywordEnd = data.indexOf('\0');
  if (keywordEnd < 0) return std::nullopt;
  if (type == "tEXt") return data.mid(keywordEnd + 1);
  if (type == "zTXt") {
    if (keywordEnd + 2 > data.size() || data.at(keywordEnd + 1) != 0) return std::nullopt;
    return inflated(data.mid(keywordEnd + 2));
  }
  if (keywordEnd + 3 > data.size()) return std::nullopt;
  const bool compressed = data.at(keywordEnd + 1) != 0;
  const qsizetype languageEnd = data.indexOf('\0', keywordEnd + 3);
  const qsizetype translatedEnd = languageEnd < 0 ? -1 : data.indexOf('\0', languageEnd + 1);
  if (translatedEnd < 0) return std::nullopt;
  const QByteArray text = data.mid(translatedEnd + 1);
  if (!compressed) return text;
  return inflated(text);
}

// `edited` at `size` as a JPEG, in base64: what an XMP thumbnail holds.
QString thumbnailOf(const QImage& edited, QSize size) {
  if (!size.isValid() || size.isEmpty()) size = edited.size().scaled(256, 256, Qt::KeepAspectRatio);
  QImage small = edited.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                     .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // A JPEG has no transparency: what shows through is white, as viewers show it.
  QImage opaque(small.size(), QImage::Format_RGB32);
  opaque.fill(Qt::white);
  {
    QPainter painter(&opaque);
    painter.drawImage(0, 0, small);
  }
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(80);
  if (!writer.write(opaque)) return {};
  return QString::fromLatin1(jpeg.toBase64());
}

// Whether `value` is base64 of a picture Qt can read.
bool holdsPicture(QStringView value) {
  constexpr qsizetype kSmallestPicture = 64;  // no shorter text decodes to one
  if (value.trimmed().size() < kSmallestPicture) return false;
  const QByteArray decoded = QByteArray::fromBase64(value.toLatin1());
  return !decoded.isEmpty() && !QImage::fromData(decoded).isNull();
}

// The XMP packet with every thumbnail (an xmpGImg:image element's base64 JPEG) replaced by one of
// `edited` at that thumbnail's size; the rest exactly as it was. None when the packet cannot be
// read, or holds a thumbnail in a form this does not rewrite (an attribute).
std::optional<QByteArray> withThumbnailsOf(const QByteArray& xmp, const QImage& edited) {
  const QString text = QString::fromUtf8(xmp);
  QXmlStreamReader reader(text);
  struct Splice {
    qsizetype from;
    qsizetype to;
    QString with;
  };
  QList<Splice> splices;
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    // A picture kept anywhere else in the packet (a depth map's source, another writer's preview)
    // may show what the edit covered, and is not one this knows how to redraw.
    if (token == QXmlStreamReader::Characters && holdsPicture(reader.text())) return std::nullopt;
    if (token != QXmlStreamReader::StartElement) continue;
    for (const QXmlStreamAttribute& attribute : reader.attributes())
      if ((attribute.namespaceUri() == kImageNamespace && attribute.name() == QLatin1String("image")) ||
          holdsPicture(attribute.value()))
        return std::nullopt;
    if (reader.namespaceUri() != kImageNamespace || reader.name() != QLatin1String("image")) continue;
    const qsizetype from = qsizetype(reader.characterOffset());
    const QString qualified = reader.qualifiedName().toString();
    const QByteArray old = QByteArray::fromBase64(reader.readElementText().toLatin1());
    if (reader.hasError()) return std::nullopt;
    const qsizetype to = qsizetype(reader.characterOffset()) - (qualified.size() + 3);  // before "</name>"
    if (to < from || text.mid(to, 2) != QLatin1String("</")) return std::nullopt;
    const QString redrawn = thumbnailOf(edited, QImage::fromData(old).size());
    if (redrawn.isEmpty()) return std::nullopt;
    splices.append({from, to, redrawn});
  }
  if (reader.hasError()) return std::nullopt;
  // Nor anywhere the reader does not look (a comment, an instruction), the thumbnails aside.
  QString rest = text;
  for (auto splice = splices.crbegin(); splice != splices.crend(); ++splice)
    rest.remove(splice->from, splice->to - splice->from);
  if (EmbeddedPictureScan::holdsPicture(rest.toUtf8())) return std::nullopt;
  if (splices.isEmpty()) return xmp;
  QString out = text;
  for (auto splice = splices.crbegin(); splice != splices.crend(); ++splice)
    out.replace(splice->from, splice->to - splice->from, splice->with);
  return out.toUtf8();
}

// A raw profile ("Raw profile type exif", "... 8bim", "... iptc"): a binary block an older
// writer stored as hexadecimal text. It may hold a preview of the picture.
bool isRawProfile(const QByteArray& keyword) { return keyword.startsWith("Raw profile type "); }

// XMP's rules for PNG put the packet in an iTXt chunk, but readers take it from any text chunk
// of its keyword, as some writers store it.
bool isXmp(const QByteArray& data) { return keywordOf(data) == kXmpKeyword; }

// Whether a text chunk other than those is carried as it is: one that can be read and holds no
// picture (a preview in base64, under any keyword, an XMP packet under a keyword XMP's own
// readers would not take for it among them).
bool keptAsItIs(const QByteArray& type, const QByteArray& data) {
  const std::optional<QByteArray> text = textOf(type, data);
  return text && !EmbeddedPictureScan::holdsPicture(*text);
}

}  // namespace

QByteArray chunk(const QByteArray& type, const QByteArray& data) {
  return bigEndian32Bytes(quint32(data.size())) + type + data + bigEndian32Bytes(crc32(type + data));
}

QByteArray of(const QByteArray& png) {
  QByteArray chunks;
  if (!png.startsWith("\x89PNG\r\n\x1a\n")) return chunks;
  forEachChunk(png, 8, [&](const QByteArray& type, const QByteArray&, qsizetype at, qsizetype length) {
    if (type == "tEXt" || type == "zTXt" || type == "iTXt") chunks += png.mid(at, length);
  });
  return chunks;
}

QByteArray keptFor(const QByteArray& chunks, const QImage& edited) {
  QByteArray kept;
  forEachChunk(chunks, 0, [&](const QByteArray& type, const QByteArray& data, qsizetype at, qsizetype length) {
    if (isRawProfile(keywordOf(data))) return;
    if (!isXmp(data)) {
      if (keptAsItIs(type, data)) kept += chunks.mid(at, length);
      return;
    }
    const std::optional<QByteArray> xmp = textOf(type, data);
    const std::optional<QByteArray> redrawn = xmp ? withThumbnailsOf(*xmp, edited) : std::nullopt;
    if (!redrawn) return;
    if (*redrawn == *xmp) {
      kept += chunks.mid(at, length);
      return;
    }
    // Uncompressed, no language: as XMP's own rules for PNG ask.
    kept += chunk("iTXt", kXmpKeyword + QByteArray(5, '\0') + *redrawn);
  });
  return kept;
}

QStringList droppedFrom(const QByteArray& chunks) {
  QStringList dropped;
  const QImage probe(8, 8, QImage::Format_RGB32);
  forEachChunk(chunks, 0, [&](const QByteArray& type, const QByteArray& data, qsizetype, qsizetype) {
    const QByteArray keyword = keywordOf(data);
    if (!isRawProfile(keyword) && !isXmp(data) && !keptAsItIs(type, data)) {
      dropped << QStringLiteral("its text \u201c%1\u201d (%2)")
                     .arg(QString::fromLatin1(keyword), textOf(type, data) ? QStringLiteral("it holds a picture")
                                                                           : QStringLiteral("it cannot be read"));
    } else if (isRawProfile(keyword)) {
      const QString name = QString::fromLatin1(keyword.mid(17)).toUpper();
      dropped << QStringLiteral("its %1 data stored as text (it may hold a preview of the picture before the edit)").arg(name);
    } else if (isXmp(data)) {
      const std::optional<QByteArray> xmp = textOf(type, data);
      QImage blank = probe;
      blank.fill(Qt::white);
      if (!xmp || !withThumbnailsOf(*xmp, blank))
        dropped << QStringLiteral("its XMP metadata (a picture of the picture in it cannot be redrawn from the edit)");
    }
  });
  dropped.removeDuplicates();
  return dropped;
}

QByteArray withText(const QByteArray& png, const QByteArray& chunks) {
  const QByteArray end = QByteArray::fromHex("0000000049454e44ae426082");
  if (!png.startsWith("\x89PNG\r\n\x1a\n") || !png.endsWith(end)) return png;
  QByteArray out = png.left(8);
  forEachChunk(png, 8, [&](const QByteArray& type, const QByteArray&, qsizetype at, qsizetype length) {
    if (type == "tEXt" || type == "zTXt" || type == "iTXt" || type == "IEND") return;
    out += png.mid(at, length);
  });
  return out + chunks + end;
}

}  // namespace PngTextChunks
