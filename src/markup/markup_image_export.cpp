#include "markup/markup_image_export.h"

#include "markup/exif_segment.h"
#include "markup/jpeg_entropy_coding.h"
#include "markup/png_text_chunks.h"

#include "capture/screenshot/embedded_picture_scan.h"
#include "capture/screenshot/heif_image_writer.h"
#include "capture/screenshot/image_io_encoding.h"
#include "platform/foundation/log.h"
#include "platform/foundation/no_clobber_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QPainter>
#include <QDateTime>
#include <QImageReader>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cerrno>
#include <iterator>
#include <limits>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr double kLossyQuality = 0.92;

// A dangling link still occupies its name.
bool nameIsTaken(const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

// The edited picture at the depth of the file it replaces. The editor draws in 8 bits a sample:
// from a 16-bit file every pixel the edit left alone takes the file's own value back, and only
// what was drawn is widened, so the rest of the picture is exactly what it was.
QImage atDepthOf(const QImage& edited, const QString& path, bool tiff) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  const QImage original = reader.read();
  // A TIFF says itself how it stores its alpha; the reader hands every one on premultiplied.
  const std::optional<TiffImageWriter::FirstPage> page = tiff ? TiffImageWriter::firstPageOf(path) : std::nullopt;
  const bool grey16 = original.format() == QImage::Format_Grayscale16;
  // An 8-bit picture with alpha the same way: the editor's premultiplied render rounds every
  // translucent pixel, so those it left alone take the file's own values back, stored as the
  // file stores them (premultiplied or not).
  const bool translucent8 = !original.isNull() && original.depth() != 64 && !grey16 && original.hasAlphaChannel();
  if (original.isNull() || (original.depth() != 64 && !grey16 && !translucent8)) return edited;
  if (original.size() != edited.size()) {
    qlog(QStringLiteral("Quillora: the edit changed the picture's size; %1 is saved at 8 bits a sample").arg(path));
    return edited;
  }
  const QImage seen = original.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage drawn = edited.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (grey16) {
    // A 16-bit grey file stays one: what was drawn goes in as its grey, widened.
    QImage merged = original;
    if (merged.isNull() || seen.isNull() || drawn.isNull()) return edited;
    for (int y = 0; y < merged.height(); ++y) {
      const auto* before = reinterpret_cast<const QRgb*>(seen.constScanLine(y));
      const auto* after = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
      auto* out = reinterpret_cast<quint16*>(merged.scanLine(y));
      for (int x = 0; x < merged.width(); ++x)
        if (before[x] != after[x]) out[x] = quint16(qGray(qUnpremultiply(after[x])) * 257);
    }
    return merged;
  }
  const bool associated = page && page->associatedAlpha;
  if (translucent8) {
    // The values as stored, where the reader's premultiplying would have rounded them.
    const QImage stored = tiff && !associated ? TiffImageWriter::storedUnassociatedRgba(path) : QImage();
    const QImage& values = stored.size() == original.size() ? stored : original;
    QImage merged = values.convertToFormat(associated ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
    if (merged.isNull() || seen.isNull() || drawn.isNull()) return edited;
    for (int y = 0; y < merged.height(); ++y) {
      const auto* before = reinterpret_cast<const QRgb*>(seen.constScanLine(y));
      const auto* after = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
      auto* out = reinterpret_cast<QRgb*>(merged.scanLine(y));
      for (int x = 0; x < merged.width(); ++x)
        if (before[x] != after[x]) out[x] = associated ? after[x] : qUnpremultiply(after[x]);
    }
    return merged;
  }
  QImage merged = original.convertToFormat(associated                  ? QImage::Format_RGBA64_Premultiplied
                                           : original.hasAlphaChannel() ? QImage::Format_RGBA64
                                                                        : QImage::Format_RGBX64);
  if (merged.isNull() || seen.isNull() || drawn.isNull()) return edited;
  for (int y = 0; y < merged.height(); ++y) {
    const auto* before = reinterpret_cast<const QRgb*>(seen.constScanLine(y));
    const auto* after = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
    auto* out = reinterpret_cast<QRgba64*>(merged.scanLine(y));
    for (int x = 0; x < merged.width(); ++x)
      if (before[x] != after[x]) out[x] = QRgba64::fromArgb32(associated ? after[x] : qUnpremultiply(after[x]));
  }
  return merged;
}

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

quint16 bigEndian16(const QByteArray& bytes, qsizetype at) {
  return quint16((quint8(bytes.at(at)) << 8) | quint8(bytes.at(at + 1)));
}

// What a rewrite of a JPEG keeps of the file it replaces.
struct JpegFacts {
  std::optional<int> quality;  // as its luminance table was made, 1...100
  bool grey = false;           // one component
  QList<QByteArray> metadata;  // whole EXIF (APP1) and ICC profile (APP2) segments, in order
  // What a rewrite cannot carry over.
  bool xmp = false;          // APP1 "http://ns.adobe.com/xap/1.0/"
  bool iptc = false;         // APP13 "Photoshop 3.0"
  bool comment = false;      // COM
  bool progressive = false;  // SOF2, SOF6, SOF10, SOF14
  bool moreImages = false;   // APP2 "MPF": further images after its end (a gain map, a preview)
  bool trailer = false;      // bytes after its end (another image, a maker's data)
  bool photoshop = false;    // Photoshop data in the EXIF's first directory
  bool makerNote = false;    // the camera maker's own data, where cameras keep previews
  bool jfifThumbnail = false;  // a thumbnail in its JFIF header or a JFXX extension
  bool profileHoldsPicture = false;  // its colour profile holds a picture: it goes
  QStringList otherSegments;   // other programs' application segments, by marker and name
  int components = 3;
  // Its JFIF header rebuilt without a thumbnail (which would show the picture before the edit):
  // the density and its unit (none: only the pixels' aspect) as the file had them.
  QByteArray jfif;
};

bool isKeptMetadata(const QByteArray& bytes, qsizetype at, quint8 marker) {
  const QByteArray payload = bytes.mid(at + 4, 14);
  return (marker == 0xe1 && payload.startsWith(QByteArray("Exif\0\0", 6))) ||
         (marker == 0xe2 && payload.startsWith(QByteArray("ICC_PROFILE\0", 12)));
}

bool isProfile(const QByteArray& segment) { return segment.at(1) == char(0xe2); }

// The quality libjpeg's standard luminance table, scaled, comes closest to.
int estimatedQuality(const quint16 table[64]) {
  // The standard luminance table in the zig-zag order a file stores it in.
  static constexpr int kStandard[64] = {16, 11, 12, 14, 12, 10, 16, 14,  13,  14,  18,  17,  16,  19,  24,  40,
                                        26, 24, 22, 22, 24, 49, 35, 37,  29,  40,  58,  51,  61,  60,  57,  51,
                                        56, 55, 64, 72, 92, 78, 64, 68,  87,  69,  55,  56,  80,  109, 81,  87,
                                        95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99};
  int best = 92;
  qint64 bestError = std::numeric_limits<qint64>::max();
  for (int quality = 1; quality <= 100; ++quality) {
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    qint64 error = 0;
    for (int i = 0; i < 64; ++i) {
      const int expected = std::clamp((kStandard[i] * scale + 50) / 100, 1, 255);
      error += std::abs(expected - int(table[i]));
    }
    if (error < bestError) {
      bestError = error;
      best = quality;
    }
  }
  return best;
}

// Whether the first directory of the EXIF `segment` (marker and length first) has an entry `tag`;
// with `inExifDirectory`, the EXIF directory it links to instead.
bool exifFirstDirectoryHas(const QByteArray& segment, quint16 tag, bool inExifDirectory = false) {
  const ExifSegment exif(segment);
  if (!exif.isValid()) return false;
  const qsizetype first = exif.firstDirectory();
  return exif.findEntry(inExifDirectory ? exif.linkedDirectory(first, ExifSegment::kExifDirectory) : first, tag) != 0;
}

// Whether the EXIF `segment` (marker and length first) links a second directory: its thumbnail.
bool exifHasSecondDirectory(const QByteArray& segment) {
  const ExifSegment exif(segment);
  return exif.isValid() && exif.nextDirectory(exif.firstDirectory()) != 0;
}

JpegFacts jpegFacts(const QByteArray& bytes) {
  JpegFacts facts;
  if (!bytes.startsWith("\xff\xd8")) return facts;
  qsizetype at = 2;
  while (at + 4 <= bytes.size() && quint8(bytes.at(at)) == 0xff) {
    const quint8 marker = quint8(bytes.at(at + 1));
    if (marker == 0xd9) break;
    if (marker == 0xda) {
      // The picture's data from here to its end (EOI): a 0xff in it is always followed by 0 or a
      // restart marker, or starts the segments of a further scan. What comes after the end is
      // no part of the picture, and no rewrite carries it.
      const qsizetype end = bytes.indexOf("\xff\xd9", at);
      if (end >= 0) {
        const QByteArray after = bytes.mid(end + 2);
        facts.trailer = std::any_of(after.cbegin(), after.cend(), [](char c) { return c != 0; });
      }
      break;
    }
    const qsizetype length = bigEndian16(bytes, at + 2);
    if (length < 2 || at + 2 + length > bytes.size()) break;
    if (isKeptMetadata(bytes, at, marker)) {
      const QByteArray segment = bytes.mid(at, 2 + length);
      facts.metadata.append(segment);
      if (marker == 0xe1 && exifFirstDirectoryHas(segment, ExifSegment::kXmp)) facts.xmp = true;
      if (marker == 0xe1 && exifFirstDirectoryHas(segment, ExifSegment::kPhotoshop)) facts.photoshop = true;
      if (marker == 0xe1 && exifFirstDirectoryHas(segment, ExifSegment::kMakerNote, true)) facts.makerNote = true;
    }
    const QByteArray payload = bytes.mid(at + 4, 29);
    if (marker == 0xe1 && payload.startsWith("http://ns.adobe.com/xap/1.0/")) facts.xmp = true;
    if (marker == 0xed && payload.startsWith("Photoshop 3.0")) facts.iptc = true;
    if (marker == 0xfe && length > 2) facts.comment = true;
    if (marker == 0xe2 && payload.startsWith(QByteArray("MPF\0", 4))) facts.moreImages = true;
    if (marker == 0xe0 && ((length >= 16 && payload.startsWith(QByteArray("JFIF\0", 5)) &&
                            (bytes.at(at + 4 + 12) != 0 || bytes.at(at + 4 + 13) != 0)) ||
                           payload.startsWith(QByteArray("JFXX\0", 5))))
      facts.jfifThumbnail = true;
    if (marker >= 0xe0 && marker <= 0xef) {
      // Its name: the text its payload starts with, as application segments are told apart.
      const QByteArray name = payload.left(std::max<qsizetype>(payload.indexOf('\0'), 0));
      const bool known =
          (marker == 0xe0 && (name == "JFIF" || name == "JFXX")) ||
          (marker == 0xe1 && (name == "Exif" || payload.startsWith("http://ns.adobe.com/x"))) ||
          (marker == 0xe2 && (name == "ICC_PROFILE" || name == "MPF")) || (marker == 0xed && name == "Photoshop 3.0") ||
          // How the encoder's colours are to be read: written anew as the encoding needs.
          (marker == 0xee && payload.startsWith("Adobe"));
      const bool printable = !name.isEmpty() && std::all_of(name.cbegin(), name.cend(), [](char c) { return c >= 0x20 && c < 0x7f; });
      if (!known)
        facts.otherSegments << (printable ? QStringLiteral("APP%1 \u201c%2\u201d").arg(marker - 0xe0).arg(QString::fromLatin1(name))
                                          : QStringLiteral("APP%1").arg(marker - 0xe0));
    }
    if (marker == 0xe0 && length >= 16 && payload.startsWith(QByteArray("JFIF\0", 5)) && facts.jfif.isEmpty())
      facts.jfif = QByteArray::fromHex("ffe00010") + bytes.mid(at + 4, 12) + QByteArray(2, '\0');
    if (marker == 0xdb && !facts.quality) {
      const quint8 precisionAndId = quint8(bytes.at(at + 4));
      const bool wide = precisionAndId >> 4;
      if ((precisionAndId & 0x0f) == 0 && length >= 3 + (wide ? 128 : 64)) {
        quint16 table[64];
        for (int i = 0; i < 64; ++i)
          table[i] = wide ? bigEndian16(bytes, at + 5 + 2 * i) : quint8(bytes.at(at + 5 + i));
        facts.quality = estimatedQuality(table);
      }
    }
    if ((marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc) && length >= 8) {
      facts.components = quint8(bytes.at(at + 9));
      facts.grey = facts.components == 1;
      facts.progressive = marker == 0xc2 || marker == 0xc6 || marker == 0xca || marker == 0xce;
    }
    at += 2 + length;
  }
  // The profile's chunks joined, as readers join them: a picture may run across two.
  QByteArray profile;
  for (const QByteArray& segment : facts.metadata)
    if (isProfile(segment)) profile += segment.mid(4 + 14);
  facts.profileHoldsPicture = EmbeddedPictureScan::holdsPicture(profile);
  return facts;
}

// `edited` at `size` as a small JPEG, what shows through white; empty for no size.
QByteArray thumbnailJpeg(const QImage& edited, QSize size) {
  if (size.isEmpty() || edited.isNull()) return {};
  // Stored as the picture was before it was turned upright: the preview turns with it.
  if ((size.width() > size.height()) != (edited.width() > edited.height())) size.transpose();
  QImage opaque(size, QImage::Format_RGB32);
  opaque.fill(Qt::white);
  {
    QPainter painter(&opaque);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(), size), edited.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                                 .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  }
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(80);
  return writer.write(opaque) ? jpeg : QByteArray();
}

// An EXIF segment as kept under an upright picture: its orientation says "as stored", and it
// carries nothing that could show the picture before the edit (what a redaction hid): the second
// directory (the small preview, compressed or not) goes with every block it refers to, and so
// does the maker's note, where cameras keep previews of their own, and every other picture in it
// no rewrite can draw anew (see ExifSegment). A JPEG preview is drawn anew from `edited` at its
// own size, in a second directory of its own at the segment's end.
QByteArray uprightExif(const QByteArray& original, const QImage& edited) {
  ExifSegment exif = ExifSegment(original).withoutPicturesItCannotRedraw();
  if (!exif.isValid()) return original;
  constexpr qsizetype kTiff = ExifSegment::kTiff;
  const qsizetype ifd0 = exif.firstDirectory();
  if (const qsizetype orientation = exif.findEntry(ifd0, 0x0112); orientation && exif.read16(orientation + 2) == 3)
    exif.write16(orientation + 8, 1);
  const qsizetype exifIfd = exif.linkedDirectory(ifd0, ExifSegment::kExifDirectory);
  if (const qsizetype note = exif.findEntry(exifIfd, ExifSegment::kMakerNote)) exif.removeEntry(exifIfd, note);
  if (const qsizetype ifd1 = exif.nextDirectory(ifd0)) {
    const auto blankBlocks = [&](qsizetype places, qsizetype lengths) {
      if (!places || !lengths) return;
      const quint32 blocks = std::min(exif.valueCount(places), exif.valueCount(lengths));
      for (quint32 k = 0; k < blocks && k < 65536; ++k) exif.blank(kTiff + exif.valueOf(places, k), exif.valueOf(lengths, k));
    };
    // The second directory, and every one it links on to (a further preview some writers add):
    // each goes with the blocks it refers to, linked or not, so no byte of them is left.
    QSize thumbnail;
    QList<qsizetype> seen;
    for (qsizetype directory = ifd1; directory != 0 && !seen.contains(directory) && seen.size() < 16;) {
      seen << directory;
      const qsizetype jpegAt = exif.findEntry(directory, 0x0201), jpegLength = exif.findEntry(directory, 0x0202);
      if (seen.size() == 1 && jpegAt && jpegLength)
        thumbnail = QImage::fromData(exif.bytes().mid(kTiff + exif.valueOf(jpegAt, 0), exif.valueOf(jpegLength, 0))).size();
      blankBlocks(jpegAt, jpegLength);
      blankBlocks(exif.findEntry(directory, 0x0111), exif.findEntry(directory, 0x0117));
      blankBlocks(exif.findEntry(directory, 0x0144), exif.findEntry(directory, 0x0145));
      const quint32 count = exif.entryCount(directory);
      for (quint32 i = 0; i < count; ++i)
        if (const qint64 length = exif.valuesLength(exif.entry(directory, i)); length > 4)
          exif.blank(exif.valuesAt(exif.entry(directory, i)), length);
      const qsizetype next = exif.nextDirectory(directory);
      exif.blank(directory, 2 + 12 * qint64(count) + 4);
      directory = next;
    }
    exif.setNextDirectory(ifd0, 0);
    if (const QByteArray redrawn = thumbnailJpeg(edited, thumbnail); !redrawn.isEmpty()) {
      // Compression 6 (JPEG), then where the JPEG is and its length; no further directory.
      constexpr qsizetype kDirectory = 2 + 3 * 12 + 4;
      const qsizetype directory = exif.bytes().size() + (exif.bytes().size() - kTiff) % 2;
      if (directory + kDirectory + redrawn.size() <= 0xffff + 2) {
        exif.append(QByteArray(directory - exif.bytes().size() + kDirectory, '\0'));
        const quint32 jpegOffset = quint32(directory + kDirectory - kTiff);
        exif.write16(directory, 3);
        const quint32 values[3][3] = {{0x0103, 3, 6}, {0x0201, 4, jpegOffset}, {0x0202, 4, quint32(redrawn.size())}};
        for (int i = 0; i < 3; ++i) {
          const qsizetype entry = exif.entry(directory, quint32(i));
          exif.write16(entry, values[i][0]);
          exif.write16(entry + 2, values[i][1]);
          exif.write32(entry + 4, 1);
          if (values[i][1] == 3) exif.write16(entry + 8, values[i][2]);
          else exif.write32(entry + 8, values[i][2]);
        }
        exif.append(redrawn);
        exif.setNextDirectory(ifd0, directory);
      }
    }
  }
  // An XMP packet or Photoshop data kept in the first directory may hold a thumbnail: they go,
  // values and entry, the entries after moving up one place.
  for (const quint16 tag : {ExifSegment::kXmp, ExifSegment::kPhotoshop})
    if (const qsizetype entry = exif.findEntry(ifd0, tag)) exif.removeEntry(ifd0, entry);
  return exif.bytes();
}

// The written JPEG with the original's EXIF and ICC segments in place of any it has, right after
// its JFIF header.
QByteArray withMetadata(const QByteArray& written, const QList<QByteArray>& metadata, const QByteArray& jfif,
                        const QImage& edited) {
  if (!written.startsWith("\xff\xd8")) return written;
  QByteArray head = written.left(2);
  QByteArray rest;
  qsizetype at = 2;
  qsizetype insertAt = 2;
  while (at + 4 <= written.size() && quint8(written.at(at)) == 0xff) {
    const quint8 marker = quint8(written.at(at + 1));
    if (marker == 0xda || marker == 0xd9) break;
    const qsizetype length = bigEndian16(written, at + 2);
    if (length < 2 || at + 2 + length > written.size()) break;
    if (!isKeptMetadata(written, at, marker)) {
      if (marker == 0xe0 && insertAt == head.size()) {
        head.append(jfif.isEmpty() ? written.mid(at, 2 + length) : jfif);
        insertAt = head.size();
      } else {
        rest.append(written.mid(at, 2 + length));
      }
    }
    at += 2 + length;
  }
  for (const QByteArray& segment : metadata)
    head.append(segment.at(1) == char(0xe1) ? uprightExif(segment, edited) : segment);
  return head + rest + written.mid(at);
}

bool replaceContents(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) return false;
  const bool ok = file.write(bytes) == bytes.size();
  file.close();
  return ok && file.error() == QFileDevice::NoError;
}

// The colour space of a JPEG's profile when it is not the one a rewrite writes (a CMYK file is
// written as RGB): every viewer would read the new pixels wrongly through it. Empty otherwise.
QString foreignProfileSpace(const JpegFacts& jpeg) {
  const QByteArray written = jpeg.grey ? QByteArrayLiteral("GRAY") : QByteArrayLiteral("RGB ");
  const auto first = std::find_if(jpeg.metadata.cbegin(), jpeg.metadata.cend(), isProfile);
  // Marker, length, "ICC_PROFILE\0", chunk number and count: the profile's header from 18,
  // its colour space at 16 in it.
  if (first == jpeg.metadata.cend() || first->mid(18 + 16, 4) == written) return {};
  return QString::fromLatin1(first->mid(18 + 16, 4)).trimmed();
}

// A PNG's header and which of its chunks a rewrite cannot carry.
struct PngFacts {
  bool valid = false;
  int bitDepth = 8;
  int colourType = 2;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
  bool interlaced = false;
  bool exif = false;  // eXIf
  bool animated = false;  // acTL: the frames after the first
  QByteArray gamma;       // its gAMA chunk, whole
  QByteArray chromaticities;  // its cHRM chunk, whole
  QByteArray background;      // its bKGD chunk's data
  QByteArray palette;         // its PLTE chunk's data
  bool colourChunks = false;  // sRGB or iCCP, which readers prefer to gAMA
  bool profileHoldsPicture = false;  // its iCCP profile holds a picture: it goes
  bool modified = false;      // tIME: when the picture was last changed
  QStringList otherChunks;    // other programs' chunks a rewrite leaves out, by type
  // pHYs in dots a metre; 0 when it has none.
  quint32 dotsPerMeterX = 0;
  quint32 dotsPerMeterY = 0;
};

quint32 bigEndian32(const QByteArray& bytes, qsizetype at) {
  return (quint32(bigEndian16(bytes, at)) << 16) | bigEndian16(bytes, at + 2);
}

PngFacts pngFacts(const QByteArray& bytes) {
  PngFacts facts;
  // The IHDR chunk comes first: bit depth at 24, colour type at 25, interlace at 28.
  if (bytes.size() < 33 || !bytes.startsWith("\x89PNG\r\n\x1a\n") || bytes.mid(12, 4) != "IHDR") return facts;
  facts.valid = true;
  facts.bitDepth = quint8(bytes.at(24));
  facts.colourType = quint8(bytes.at(25));
  facts.interlaced = quint8(bytes.at(28)) != 0;
  for (qsizetype at = 8; at + 12 <= bytes.size();) {
    const qsizetype length = bigEndian32(bytes, at);
    const QByteArray type = bytes.mid(at + 4, 4);
    if (type == "IEND" || at + 12 + length > bytes.size()) break;
    if (type == "eXIf") facts.exif = true;
    if (type == "acTL") facts.animated = true;
    if (type == "gAMA") facts.gamma = bytes.mid(at, 12 + length);
    if (type == "cHRM") facts.chromaticities = bytes.mid(at, 12 + length);
    if (type == "bKGD") facts.background = bytes.mid(at + 8, length);
    if (type == "PLTE") facts.palette = bytes.mid(at + 8, length);
    if (type == "sRGB" || type == "iCCP") facts.colourChunks = true;
    if (const qsizetype name = bytes.indexOf('\0', at + 8); type == "iCCP" && name >= 0 && name + 2 < at + 8 + length) {
      // Its name, the compression method, then the profile deflated (qUncompress wants a size to
      // start from first, and grows past it).
      const QByteArray deflated = bytes.mid(name + 2, at + 8 + length - name - 2);
      QByteArray hint(4, '\0');
      qToBigEndian(quint32(std::min<qsizetype>(deflated.size() * 4, 1 << 24)), hint.data());
      const QByteArray profile = qUncompress(hint + deflated);
      facts.profileHoldsPicture = EmbeddedPictureScan::holdsPicture(profile.isEmpty() ? deflated : profile);
    }
    if (type == "tIME") facts.modified = true;
    // A chunk this does not write again that any editor may carry over (its type's fourth letter
    // in lower case): it is the file's, and a rewrite leaves it out. Those only valid for the
    // pixels they came with (upper case) go with them.
    static const QSet<QByteArray> kWritten{"IHDR", "PLTE", "IDAT", "IEND", "tRNS", "gAMA", "cHRM", "sRGB", "iCCP",
                                           "bKGD", "pHYs", "tIME", "tEXt", "zTXt", "iTXt", "eXIf", "acTL", "fcTL", "fdAT"};
    if (length >= 0 && (quint8(type.at(0)) & 0x20) && (quint8(type.at(3)) & 0x20) && !kWritten.contains(type) &&
        !facts.otherChunks.contains(QString::fromLatin1(type)))
      facts.otherChunks << QString::fromLatin1(type);
    if (type == "pHYs" && length == 9 && quint8(bytes.at(at + 16)) == 1) {
      facts.dotsPerMeterX = bigEndian32(bytes, at + 8);
      facts.dotsPerMeterY = bigEndian32(bytes, at + 12);
    }
    at += 12 + length;
  }
  return facts;
}

// A PNG's background colour (bKGD) as 16-bit red, green and blue; none when it cannot be read.
std::optional<std::array<quint32, 3>> backgroundColour(const PngFacts& png) {
  const QByteArray& data = png.background;
  const auto wide = [&](quint32 value) {
    return png.bitDepth >= 16 ? value : value * 65535 / ((1u << std::min(png.bitDepth, 15)) - 1);
  };
  if (png.colourType == 3 && data.size() == 1) {
    const qsizetype at = 3 * qsizetype(quint8(data.at(0)));
    if (at + 3 > png.palette.size()) return std::nullopt;
    return std::array<quint32, 3>{quint8(png.palette.at(at)) * 257u, quint8(png.palette.at(at + 1)) * 257u,
                                  quint8(png.palette.at(at + 2)) * 257u};
  }
  if ((png.colourType == 0 || png.colourType == 4) && data.size() == 2) {
    const quint32 grey = wide(bigEndian16(data, 0));
    return std::array<quint32, 3>{grey, grey, grey};
  }
  if ((png.colourType == 2 || png.colourType == 6) && data.size() == 6)
    return std::array<quint32, 3>{wide(bigEndian16(data, 0)), wide(bigEndian16(data, 2)), wide(bigEndian16(data, 4))};
  return std::nullopt;
}

// The background colour as a bKGD chunk of `png` (its colour type, depth and palette); none
// when it has no way to say it (a palette without that colour).
std::optional<QByteArray> backgroundChunkFor(const std::array<quint32, 3>& colour, const PngFacts& png) {
  const auto narrow = [&](quint32 value) -> quint32 {
    return png.bitDepth >= 16 ? value : (value * ((1u << std::min(png.bitDepth, 15)) - 1) + 32767) / 65535;
  };
  const auto be16 = [](quint32 value) { return QByteArray(1, char((value >> 8) & 0xff)) + QByteArray(1, char(value & 0xff)); };
  if (png.colourType == 3) {
    for (qsizetype i = 0; i + 3 <= png.palette.size(); i += 3)
      if (quint8(png.palette.at(i)) * 257u == colour[0] && quint8(png.palette.at(i + 1)) * 257u == colour[1] &&
          quint8(png.palette.at(i + 2)) * 257u == colour[2])
        return PngTextChunks::chunk("bKGD", QByteArray(1, char(i / 3)));
    return std::nullopt;
  }
  if (png.colourType == 0 || png.colourType == 4) {
    if (colour[0] != colour[1] || colour[1] != colour[2]) return std::nullopt;
    return PngTextChunks::chunk("bKGD", be16(narrow(colour[0])));
  }
  return PngTextChunks::chunk("bKGD", be16(narrow(colour[0])) + be16(narrow(colour[1])) + be16(narrow(colour[2])));
}

// The written PNG with the original's gamma and chromaticities in place of any it has, right
// after the header, and its background colour (in the written file's terms) before the pixels;
// and, where the original had only a gamma, no sRGB or ICC chunk of the writer's that readers
// would take over it.
QByteArray withColourChunks(const QByteArray& written, const PngFacts& original) {
  if (!written.startsWith("\x89PNG\r\n\x1a\n")) return written;
  const PngFacts now = pngFacts(written);
  const std::optional<std::array<quint32, 3>> colour = backgroundColour(original);
  const std::optional<QByteArray> background = colour ? backgroundChunkFor(*colour, now) : std::nullopt;
  QByteArray out = written.left(8);
  bool backgroundPlaced = false;
  for (qsizetype at = 8; at + 12 <= written.size();) {
    const qsizetype length = bigEndian32(written, at);
    if (at + 12 + length > written.size()) return written;
    const QByteArray chunk = written.mid(at, 12 + length);
    const QByteArray type = chunk.mid(4, 4);
    const bool overridden = (type == "sRGB" || type == "iCCP") && !original.gamma.isEmpty() && !original.colourChunks;
    const bool replaced = (type == "gAMA" && !original.gamma.isEmpty()) ||
                          (type == "cHRM" && !original.chromaticities.isEmpty()) || (type == "bKGD" && background);
    if (type == "IDAT" && background && !backgroundPlaced) {
      out += *background;
      backgroundPlaced = true;
    }
    if (!replaced && !overridden && type != "tIME") out += chunk;
    if (type == "IHDR") out += original.gamma + original.chromaticities;
    // A file that says when its picture last changed says it of the edit: now.
    if (type == "IHDR" && original.modified) {
      const QDateTime now = QDateTime::currentDateTimeUtc();
      const QDate day = now.date();
      const QTime time = now.time();
      QByteArray stamp;
      stamp += char((day.year() >> 8) & 0xff);
      stamp += char(day.year() & 0xff);
      for (const int part : {day.month(), day.day(), time.hour(), time.minute(), time.second()}) stamp += char(part);
      out += PngTextChunks::chunk("tIME", stamp);
    }
    at += 12 + length;
  }
  return out;
}

// The picture's colours in the order met, or none when there are more than a palette holds.
std::optional<QList<QRgb>> paletteOf(const QImage& argb) {
  QList<QRgb> colours;
  QSet<QRgb> seen;
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x) {
      if (seen.contains(line[x])) continue;
      if (seen.size() == 256) return std::nullopt;
      seen.insert(line[x]);
      colours.append(line[x]);
    }
  }
  return colours;
}

// Whether the file holds 16 bits a sample, as a save in place keeps only at the same size.
bool isDeep(const QString& path) {
  QImageReader reader(path);
  const QImage::Format format = reader.imageFormat();
  return format == QImage::Format_Grayscale16 || format == QImage::Format_RGBX64 ||
         format == QImage::Format_RGBA64 || format == QImage::Format_RGBA64_Premultiplied;
}

// A palette PNG stays one when the edited picture has no more colours than a palette holds.
// Whether `colours` hold the opaque colour `background` (16 bits a channel) as an entry.
bool holdsBackground(const QList<QRgb>& colours, const std::array<quint32, 3>& background) {
  return std::any_of(colours.cbegin(), colours.cend(), [&](QRgb c) {
    return qAlpha(c) == 255 && quint32(qRed(c)) * 257 == background[0] && quint32(qGreen(c)) * 257 == background[1] &&
           quint32(qBlue(c)) * 257 == background[2];
  });
}

// A palette PNG stays one when the edited picture has no more colours than a palette holds; its
// background colour keeps an entry where one is free.
QImage asPaletteWhereItFits(const QImage& image, const QString& path) {
  const PngFacts png = pngFacts(fileBytes(path));
  if (png.colourType != 3) return image;
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  std::optional<QList<QRgb>> colours = paletteOf(argb);
  if (!colours) {
    qlog(QStringLiteral("Quillora: the edit has more colours than a palette holds; %1 is saved as RGB").arg(path));
    return image;
  }
  if (const auto background = backgroundColour(png);
      background && colours->size() < 256 && !holdsBackground(*colours, *background))
    colours->append(qRgb(int((*background)[0] / 257), int((*background)[1] / 257), int((*background)[2] / 257)));
  return argb.convertToFormat(QImage::Format_Indexed8, *colours, Qt::ThresholdDither | Qt::AvoidDither);
}

// The format the file's own bytes are in, whatever its name says; none for any other.
std::optional<ImageFormat> formatOfContent(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray head = file.read(32);
  if (head.startsWith("\x89PNG\r\n\x1a\n")) return ImageFormat(ImageFormat::png);
  if (head.startsWith("\xff\xd8\xff")) return ImageFormat(ImageFormat::jpeg);
  if (head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4)))
    return ImageFormat(ImageFormat::tiff);
  if (head.mid(4, 4) == "ftyp") {
    const QByteArray brand = head.mid(8, 4);
    if (brand == "avif" || brand == "avis") return ImageFormat(ImageFormat::avif);
    return ImageFormat(ImageFormat::heic);
  }
  if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP") return ImageFormat(ImageFormat::webp);
  if (head.startsWith("BM")) return ImageFormat(ImageFormat::bmp);
  return std::nullopt;
}

// A file held open, reached by a name that stays its own whatever another program renames
// meanwhile (the process's own link to what it has open).
class OpenedFile {
 public:
  explicit OpenedFile(const QString& path) : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)) {}
  ~OpenedFile() {
    if (m_fd >= 0) ::close(m_fd);
  }
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
  bool isOpen() const { return m_fd >= 0; }
  QString path() const { return QStringLiteral("/proc/self/fd/%1").arg(m_fd); }

 private:
  int m_fd;
};

// The picture without the text entries its reader gave it (a JPEG's comment, a PNG's words):
// each writer would write them back in a spelling of its own ("Description: ..."), where the
// file's own words belong, as they were, or nothing where the question said they go.
QImage withoutText(const QImage& image) {
  if (image.textKeys().isEmpty()) return image;
  QImage bare(image.size(), image.format());
  if (bare.isNull()) return {};
  const qsizetype line = std::min(bare.bytesPerLine(), image.bytesPerLine());
  for (int y = 0; y < image.height(); ++y) memcpy(bare.scanLine(y), image.constScanLine(y), size_t(line));
  bare.setColorTable(image.colorTable());
  bare.setColorSpace(image.colorSpace());
  bare.setDotsPerMeterX(image.dotsPerMeterX());
  bare.setDotsPerMeterY(image.dotsPerMeterY());
  bare.setDevicePixelRatio(image.devicePixelRatio());
  bare.setOffset(image.offset());
  return bare;
}

// Puts the file at `staged` in place of the one at `target` in one step, but only while that one
// is there: a rename of it at the last moment leaves no file under its old name (ENOENT). The
// two are swapped, then what was the original goes; a crash between leaves only the hidden
// staging name, swept at the next start.
bool replaceIfThere(const QString& staged, const QString& target) {
  const QByteArray from = QFile::encodeName(staged), to = QFile::encodeName(target);
  // The staged file was rewritten after it was first written out; a swap, unlike a rename over,
  // makes no file system flush what it holds first, so a power cut could leave the user's name
  // on an empty file with the original gone.
  const int staging = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
  if (staging < 0) return false;
  const bool synced = ::fsync(staging) == 0;
  ::close(staging);
  if (!synced) return false;
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
    ::unlink(from.constData());
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system that cannot swap: the check is as close to the rename as it can be.
  if (!QFileInfo::exists(target)) {
    errno = ENOENT;
    return false;
  }
  return std::rename(from.constData(), to.constData()) == 0;
}

}  // namespace

std::optional<ImageFormat> imageTypeForExtension(const QString& extension) {
  const QString lower = extension.toLower();
  if (lower == QLatin1String("png")) return ImageFormat(ImageFormat::png);
  if (lower == QLatin1String("jpg") || lower == QLatin1String("jpeg")) return ImageFormat(ImageFormat::jpeg);
  if (lower == QLatin1String("tiff") || lower == QLatin1String("tif")) return ImageFormat(ImageFormat::tiff);
  if (lower == QLatin1String("heic")) return ImageFormat(ImageFormat::heic);
  return std::nullopt;
}

QString editedCopyURL(const QString& sourcePath) {
  const QFileInfo source(sourcePath);
  const QDir folder = source.absoluteDir();
  const QString base = source.completeBaseName();
  const QString extension = imageTypeForExtension(source.suffix()) ? source.suffix() : QStringLiteral("png");
  QString candidate = folder.filePath(base + QStringLiteral("-edited.") + extension);
  for (int counter = 2; nameIsTaken(candidate); ++counter) {
    candidate = folder.filePath(QStringLiteral("%1-edited %2.%3").arg(base).arg(counter).arg(extension));
  }
  return candidate;
}

bool writeImage(const QImage& edited, const QString& path, ImageWriteTarget target, QString* writtenPath,
                int* errorNumber, const QString& keepingFrom) {
  if (errorNumber) *errorNumber = 0;
  const auto failedWith = [errorNumber](const ImageSaveResult& result) {
    if (errorNumber && result.error) *errorNumber = result.error->errorNumber();
    return false;
  };
  const QImage image = withoutText(edited);
  if (image.isNull() || path.isEmpty()) return false;
  const ImageFormat format = imageTypeForExtension(QFileInfo(path).suffix()).value_or(ImageFormat::png);
  const bool asCopy = target == ImageWriteTarget::newCopy;
  if (asCopy && (keepingFrom.isEmpty() || !QFileInfo::exists(keepingFrom) ||
                 imageTypeForExtension(QFileInfo(keepingFrom).suffix()) != format)) {
    const ImageSaveResult result = ImageIOEncoding::writeWithImageIO(image, path, format, kLossyQuality);
    if (!result.ok()) return failedWith(result);
    if (writtenPath) *writtenPath = result.path;
    return true;
  }

  // In place: write a hidden file beside the original, then rename it over the original in one
  // step. A link is followed so that the file it names is updated and the link stays a link.
  // A copy of a file is written the same way, keeping what the original has, and published under
  // the first free name beside it.
  const QFileInfo destination(path);
  // In place is over a file that is there: a name the file has left (renamed, moved to the Trash
  // meanwhile) is never made again.
  if (!asCopy && !destination.exists()) {
    if (errorNumber) *errorNumber = ENOENT;
    return false;
  }
  const QString finalPath = asCopy ? destination.absoluteFilePath() : destination.canonicalFilePath();
  const QString source = asCopy ? QFileInfo(keepingFrom).canonicalFilePath() : finalPath;
  // The file keeps how it was encoded (a TIFF's compression, a JPEG's colour sampling): a
  // rewrite is neither several times larger nor coarser than what it replaces.
  const bool replacing = QFileInfo::exists(source);
  QImage kept = image;
  double quality = kLossyQuality;
  JpegFacts jpeg;
  if (replacing && (format == ImageFormat::png || format == ImageFormat::tiff))
    kept = atDepthOf(image, source, format == ImageFormat::tiff);
  // Its own resolution, not the editor's.
  if (replacing && format == ImageFormat::tiff) {
    if (const auto page = TiffImageWriter::firstPageOf(source); page && page->dotsPerMeterX > 0) {
      kept.setDotsPerMeterX(qRound(page->dotsPerMeterX));
      kept.setDotsPerMeterY(qRound(page->dotsPerMeterY));
    }
  }
  if (replacing && format == ImageFormat::png) {
    if (const PngFacts png = pngFacts(fileBytes(source)); png.dotsPerMeterX > 0 && png.dotsPerMeterY > 0) {
      kept.setDotsPerMeterX(int(png.dotsPerMeterX));
      kept.setDotsPerMeterY(int(png.dotsPerMeterY));
    }
  }
  if (replacing && format == ImageFormat::png && kept.depth() != 64 && kept.format() != QImage::Format_Grayscale16)
    kept = asPaletteWhereItFits(kept, source);
  // A profile holding a picture would be written back as it was read.
  if (replacing && format == ImageFormat::png && kept.colorSpace().isValid() &&
      EmbeddedPictureScan::holdsPicture(kept.colorSpace().iccProfile()))
    kept.setColorSpace(QColorSpace());
  if (replacing && format == ImageFormat::jpeg) {
    // Its quality, its grey and its EXIF and colour profile: the profile goes back in as it was,
    // so the picture is not handed on with a colour space of its own.
    jpeg = jpegFacts(fileBytes(source));
    if (jpeg.quality) quality = *jpeg.quality / 100.0;
    if (jpeg.grey) kept = kept.convertToFormat(QImage::Format_Grayscale8);
    kept.setColorSpace(QColorSpace());
    // A profile for another colour space (a CMYK file is written as RGB) would make every viewer
    // read the new pixels wrongly: it goes.
    if (const QString space = foreignProfileSpace(jpeg); !space.isEmpty()) {
      qlog(QStringLiteral("Quillora: the colour profile of %1 is for %2, not what is written; it is dropped")
               .arg(source, space));
      jpeg.metadata.removeIf(isProfile);
    }
    if (jpeg.profileHoldsPicture) jpeg.metadata.removeIf(isProfile);
  }
  KeptImageEncoding encoding = KeptImageEncoding::of(source, format);
  // A translucent TIFF goes through libtiff, whatever its compression: it keeps how the file
  // stores its alpha (associated or not), which the other writer does not.
  if (replacing && format == ImageFormat::tiff && !encoding.tiffCompression) {
    if (const auto page = TiffImageWriter::firstPageOf(source); page && page->photometric == 2 && page->samplesPerPixel > 3)
      encoding.tiffCompression = TiffImageWriter::Compression{};
  }
  // What the file was read with (its words among it) came back with some of it.
  kept = withoutText(kept);
  if (kept.isNull()) return false;
  const ImageSaveResult staged = ImageIOEncoding::writeWithImageIO(kept, NoClobberFile::stagingPath(finalPath), format,
                                                                   quality, encoding);
  if (!staged.ok()) return failedWith(staged);
  // Who made the picture and with what (artist, copyright, camera, software) stays said of it.
  if (replacing && format == ImageFormat::tiff && !TiffImageWriter::keepTextTags(source, staged.path)) {
    if (errorNumber) *errorNumber = errno ? errno : EIO;
    QFile::remove(staged.path);
    return false;
  }
  // A rewrite of a JPEG is no larger than the file it keeps the quality of.
  if (replacing && format == ImageFormat::jpeg) {
    if (const QByteArray smaller = JpegEntropyCoding::optimised(fileBytes(staged.path));
        !smaller.isEmpty() && !replaceContents(staged.path, smaller)) {
      if (errorNumber) *errorNumber = errno;
      QFile::remove(staged.path);
      return false;
    }
  }
  if ((!jpeg.metadata.isEmpty() || !jpeg.jfif.isEmpty()) &&
      !replaceContents(staged.path, withMetadata(fileBytes(staged.path), jpeg.metadata, jpeg.jfif, kept))) {
    if (errorNumber) *errorNumber = errno;
    QFile::remove(staged.path);
    return false;
  }
  // A PNG's text entries (title, author, comments) are the user's words: they go back as they were,
  // once (in place of any the writer made of the picture's own), and carry no earlier picture.
  if (const QByteArray text = format == ImageFormat::png ? PngTextChunks::of(fileBytes(source)) : QByteArray();
      !text.isEmpty() &&
      !replaceContents(staged.path, PngTextChunks::withText(fileBytes(staged.path), PngTextChunks::keptFor(text, kept)))) {
    if (errorNumber) *errorNumber = errno;
    QFile::remove(staged.path);
    return false;
  }
  if (const PngFacts original = format == ImageFormat::png ? pngFacts(fileBytes(source)) : PngFacts();
      (!original.gamma.isEmpty() || !original.chromaticities.isEmpty() || !original.background.isEmpty() ||
       original.modified) &&
      !replaceContents(staged.path, withColourChunks(fileBytes(staged.path), original))) {
    if (errorNumber) *errorNumber = errno;
    QFile::remove(staged.path);
    return false;
  }
  if (asCopy) {
    const QString published = NoClobberFile::publish(staged.path, finalPath);
    if (published.isEmpty()) {
      if (errorNumber) *errorNumber = errno;
      QFile::remove(staged.path);
      return false;
    }
    if (writtenPath) *writtenPath = published;
    return true;
  }
  if (QFileInfo::exists(finalPath)) QFile::setPermissions(staged.path, QFile::permissions(finalPath));
  if (!replaceIfThere(staged.path, finalPath)) {
    if (errorNumber) *errorNumber = errno;
    QFile::remove(staged.path);
    return false;
  }
  // The name the file was saved under, a link's own: the file it points to has the edit, but what
  // the user knows it by (and the folder watched for it) is the link.
  if (writtenPath) *writtenPath = destination.absoluteFilePath();
  return true;
}

QStringList inPlaceSaveLosses(const QImage& image, const QString& path) {
  QStringList lost;
  const QFileInfo file(path);
  if (image.isNull()) return lost;
  const ImageFormat format = imageTypeForExtension(file.suffix()).value_or(ImageFormat::png);
  // Every look at the file is at the one opened here: another program may rename it (or save
  // over it) at any moment, and what is said must be of one file, not of half of it and then of
  // nothing under its old name. Gone already: nothing is there to lose, and the save itself finds
  // where it went.
  const OpenedFile opened(path);
  if (!opened.isOpen()) return lost;
  const QString real = opened.path();
  // A file is written in the format its name says: one whose bytes are another format loses that.
  if (const std::optional<ImageFormat> content = formatOfContent(real); content != format) {
    lost << QStringLiteral("its own format (it is %1 inside; it would be saved as %2)")
                .arg(content ? content->rawValue().toUpper() : QStringLiteral("another format"), format.rawValue().toUpper());
    return lost;
  }
  const auto sizeChanged = [&] {
    QImageReader reader(real);
    reader.setAutoTransform(true);
    return reader.size().isValid() && reader.size() != image.size() &&
           reader.size().transposed() != image.size();
  };
  if (format == ImageFormat::png) {
    const PngFacts png = pngFacts(fileBytes(real));
    if (!png.valid) return lost;
    if (png.bitDepth == 16 && sizeChanged())
      lost << QStringLiteral("its 16 bits a colour sample (the edit changed the picture's size)");
    const std::optional<QList<QRgb>> colours = png.colourType == 3 ? paletteOf(image.convertToFormat(QImage::Format_ARGB32))
                                                                   : std::nullopt;
    if (png.colourType == 3 && !colours) lost << QStringLiteral("its palette (the edit has more than 256 colours)");
    // A palette says its background colour by an entry: with every entry taken by the edit's
    // colours, one it no longer has cannot be said.
    if (const auto background = backgroundColour(png);
        colours && background && colours->size() == 256 && !holdsBackground(*colours, *background))
      lost << QStringLiteral("its background colour");
    if ((png.colourType == 0 && png.bitDepth < 16) || png.colourType == 4)
      lost << (png.colourType == 4 ? QStringLiteral("its grey with transparency (it is saved in colour)")
                                   : QStringLiteral("its grey colour type (it is saved in colour)"));
    if (png.interlaced) lost << QStringLiteral("its interlacing");
    if (png.profileHoldsPicture) lost << QStringLiteral("its colour profile (it holds a picture)");
    if (png.exif) lost << QStringLiteral("its EXIF metadata");
    lost << PngTextChunks::droppedFrom(PngTextChunks::of(fileBytes(real)));
    if (!png.otherChunks.isEmpty())
      lost << QStringLiteral("other programs' data in it (%1)").arg(png.otherChunks.join(QStringLiteral(", ")));
    if (png.animated) lost << QStringLiteral("its animation (only the first frame is kept)");
  } else if (format == ImageFormat::jpeg) {
    const JpegFacts jpeg = jpegFacts(fileBytes(real));
    if (jpeg.components == 4) lost << QStringLiteral("its CMYK colours (it is saved as RGB)");
    if (const QString space = foreignProfileSpace(jpeg); !space.isEmpty())
      lost << QStringLiteral("its colour profile (made for %1)").arg(space);
    if (jpeg.progressive) lost << QStringLiteral("its progressive encoding");
    if (jpeg.xmp) lost << QStringLiteral("its XMP metadata");
    if (jpeg.iptc) lost << QStringLiteral("its IPTC metadata");
    if (jpeg.photoshop) lost << QStringLiteral("its Photoshop data");
    if (jpeg.makerNote)
      lost << QStringLiteral("its camera maker's note (it may hold a preview of the picture before the edit)");
    if (jpeg.jfifThumbnail) lost << QStringLiteral("its JFIF thumbnail");
    // A thumbnail is drawn anew from the edit when it is a JPEG that fits: any other goes.
    for (const QByteArray& segment : jpeg.metadata)
      if (segment.at(1) == char(0xe1) && exifHasSecondDirectory(segment) &&
          !exifHasSecondDirectory(uprightExif(segment, image))) {
        lost << QStringLiteral("its EXIF thumbnail (it cannot be redrawn from the edit)");
        break;
      }
    for (const QByteArray& segment : jpeg.metadata)
      if (segment.at(1) == char(0xe1)) lost << ExifSegment(segment).picturesItCannotRedraw();
    if (jpeg.profileHoldsPicture) lost << QStringLiteral("its colour profile (it holds a picture)");
    if (jpeg.comment) lost << QStringLiteral("its comment");
    if (!jpeg.otherSegments.isEmpty()) {
      QStringList segments = jpeg.otherSegments;
      segments.removeDuplicates();
      lost << QStringLiteral("other programs' data in it (%1)").arg(segments.join(QStringLiteral(", ")));
    }
    if (jpeg.moreImages) lost << QStringLiteral("the further images stored after the picture");
    else if (jpeg.trailer) lost << QStringLiteral("the data stored after the picture's end");
  } else if (format == ImageFormat::tiff) {
    const std::optional<TiffImageWriter::FirstPage> page = TiffImageWriter::firstPageOf(real);
    if (!page) return lost;
    if (page->sampleFormat == 3)
      lost << QStringLiteral("its floating-point colour samples");
    else if (page->bitsPerSample > 16)
      lost << QStringLiteral("its %1 bits a colour sample").arg(page->bitsPerSample);
    else if (isDeep(real) && sizeChanged())
      lost << QStringLiteral("its 16 bits a colour sample (the edit changed the picture's size)");
    const bool grey = page->photometric <= 1;
    if (page->photometric == 3) lost << QStringLiteral("its palette (it is saved in colour)");
    else if (grey && page->bitsPerSample == 1) lost << QStringLiteral("its black and white (it is saved in colour)");
    else if (grey && page->bitsPerSample < 16) lost << QStringLiteral("its grey colour type (it is saved in colour)");
    else if (page->photometric == 5) lost << QStringLiteral("its CMYK colours (it is saved as RGB)");
    if (page->exif) lost << QStringLiteral("its EXIF metadata");
    if (page->gps) lost << QStringLiteral("its GPS location");
    if (page->xmp) lost << QStringLiteral("its XMP metadata");
    if (page->iptc) lost << QStringLiteral("its IPTC metadata");
    if (page->profile) lost << QStringLiteral("its colour profile");
    if (page->photoshop) lost << QStringLiteral("its Photoshop data");
    if (page->subImages) lost << QStringLiteral("its reduced-resolution copies of the picture before the edit");
    if (page->description) lost << QStringLiteral("its description");
    if (page->documentName) lost << QStringLiteral("its document name");
    if (TiffImageWriter::laterPagesHaveMetadata(real)) lost << QStringLiteral("the metadata of its other pages");
    lost << TiffImageWriter::pageLosses(real);
    if (const QStringList tags = TiffImageWriter::otherTagsOfFirstPage(real); !tags.isEmpty())
      lost << QStringLiteral("its other tags (%1)").arg(tags.join(QStringLiteral(", ")));
  } else if (format == ImageFormat::heic) {
    // A rewrite is one 8-bit picture and nothing else.
    const std::optional<HeifImageWriter::FileFacts> heif = HeifImageWriter::factsOf(real);
    if (!heif) return lost;
    if (heif->topLevelImages > 1)
      lost << QStringLiteral("its other images (%1 besides the one shown)").arg(heif->topLevelImages - 1);
    if (heif->lumaBits > 8) lost << QStringLiteral("its %1 bits a colour sample").arg(heif->lumaBits);
    if (heif->depth) lost << QStringLiteral("its depth map");
    if (heif->auxiliary) lost << QStringLiteral("its auxiliary images");
    if (heif->thumbnails) lost << QStringLiteral("its thumbnail");
    if (heif->exif) lost << QStringLiteral("its EXIF metadata");
    if (heif->xmp) lost << QStringLiteral("its XMP metadata");
    if (heif->otherMetadata) lost << QStringLiteral("its other metadata");
    if (heif->iccProfile) lost << QStringLiteral("its colour profile");
  }
  return lost;
}
