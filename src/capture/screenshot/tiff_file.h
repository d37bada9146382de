#pragma once

#include "capture/screenshot/embedded_picture_scan.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <tiffio.h>

#include <memory>

// What the TIFF reading and writing of this area share: an open file, and the words a page says
// of itself that a rewrite carries over.
namespace TiffFile {

struct Closer {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using Handle = std::unique_ptr<TIFF, Closer>;

inline Handle open(const QString& path, const char* mode) {
  return Handle(TIFFOpen(QFile::encodeName(path).constData(), mode));
}

// The words a page says of itself and who made it: a rewrite of the page carries them over.
constexpr ttag_t kTextTags[] = {TIFFTAG_ARTIST,   TIFFTAG_COPYRIGHT, TIFFTAG_MAKE,         TIFFTAG_MODEL,
                                TIFFTAG_SOFTWARE, TIFFTAG_DATETIME,  TIFFTAG_HOSTCOMPUTER, TIFFTAG_PAGENAME};

// The text of `tag` on the page `tiff` is at; empty when it has none.
inline QByteArray textOf(TIFF* tiff, ttag_t tag) {
  char* text = nullptr;
  return TIFFGetField(tiff, tag, &text) == 1 && text ? QByteArray(text) : QByteArray();
}

// Whether the text of `tag` holds a picture (which a rewrite leaves out).
inline bool textHoldsPicture(TIFF* tiff, ttag_t tag) { return EmbeddedPictureScan::holdsPicture(textOf(tiff, tag)); }

// The tag's name as libtiff knows it.
inline QString tagName(TIFF* tiff, ttag_t tag) {
  const TIFFField* field = TIFFFieldWithTag(tiff, tag);
  return field && TIFFFieldName(field) ? QString::fromLatin1(TIFFFieldName(field)) : QStringLiteral("tag %1").arg(tag);
}

// Page `page` of `path` as Qt reads it, as stored (not turned upright), in 32-bit RGB; null when
// it cannot be read.
inline QImage pageImage(const QString& path, int page) {
  QImageReader reader(path);
  reader.setAutoTransform(false);
  if (page > 0 && !reader.jumpToImage(page)) return {};
  return reader.read().convertToFormat(QImage::Format_RGB32);
}

}  // namespace TiffFile
