#pragma once

#include "capture/screenshot/embedded_picture_scan.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <QStringList>

#include <tiffio.h>

#include <algorithm>
#include <memory>
#include <vector>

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

// The names of the tags on the page `tiff` is at that are neither in `accounted` nor among the
// layout tags libtiff keeps apart (only those are listed): what a rewrite of the page leaves out.
inline QStringList otherTags(TIFF* tiff, const std::vector<ttag_t>& accounted) {
  QStringList names;
  for (int i = 0, count = TIFFGetTagListCount(tiff); i < count; ++i) {
    const ttag_t tag = TIFFGetTagListEntry(tiff, i);
    if (std::find(accounted.begin(), accounted.end(), tag) != accounted.end()) continue;
    const QString name = tag == TIFFTAG_IMAGESOURCEDATA ? QStringLiteral("Photoshop layers") : tagName(tiff, tag);
    if (!names.contains(name)) names << name;
  }
  return names;
}

// What a rewrite says on its own of a page's tags (its metadata, its colour profile, its
// reduced copies), or keeps (its words, what its colours mean, its number), besides its layout.
inline const std::vector<ttag_t>& tagsAccountedFor() {
  static const std::vector<ttag_t> kAccounted = [] {
    std::vector<ttag_t> tags(std::begin(kTextTags), std::end(kTextTags));
    tags.insert(tags.end(), {TIFFTAG_WHITEPOINT, TIFFTAG_PRIMARYCHROMATICITIES, TIFFTAG_PAGENUMBER, TIFFTAG_EXIFIFD,
                             TIFFTAG_GPSIFD, TIFFTAG_XMLPACKET, TIFFTAG_RICHTIFFIPTC, TIFFTAG_ICCPROFILE, TIFFTAG_PHOTOSHOP,
                             TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_DOCUMENTNAME, TIFFTAG_SUBIFD, TIFFTAG_JPEGTABLES});
    return tags;
  }();
  return kAccounted;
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
