#include "capture/screenshot/tiff_image_writer.h"

#include <QFile>
#include <QImageReader>

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A mean colour difference below which a reduced page shows what a larger one shows.
constexpr int kSameSceneDifference = 24;
// How closely a page's light and dark follow the first page's for it to be a smaller copy of it.
constexpr double kCopyCorrelation = 0.9;

constexpr qsizetype kStripBytes = 512 * 1024;

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

TiffHandle openTiff(const QString& path, const char* mode) {
  return TiffHandle(TIFFOpen(QFile::encodeName(path).constData(), mode));
}

bool takesPredictor(quint16 scheme) {
  return scheme == COMPRESSION_LZW || scheme == COMPRESSION_ADOBE_DEFLATE || scheme == COMPRESSION_DEFLATE ||
         scheme == COMPRESSION_ZSTD || scheme == COMPRESSION_LZMA;
}

// What can be written here: lossless schemes this libtiff encodes; anything else LZW.
TiffImageWriter::Compression writable(const TiffImageWriter::Compression& asked) {
  const bool lossless = asked.scheme == COMPRESSION_NONE || asked.scheme == COMPRESSION_PACKBITS ||
                        takesPredictor(asked.scheme);
  TiffImageWriter::Compression chosen = asked;
  if (!lossless || !TIFFIsCODECConfigured(asked.scheme)) chosen = {COMPRESSION_LZW, PREDICTOR_HORIZONTAL};
  if (!takesPredictor(chosen.scheme) || chosen.predictor != PREDICTOR_HORIZONTAL) chosen.predictor = PREDICTOR_NONE;
  return chosen;
}

// Whether any pixel shows through: an opaque picture in a format with alpha (what an editor
// renders into) is written without the extra channel.
bool translucent(const QImage& image) {
  if (!image.hasAlphaChannel()) return false;
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x)
      if (qAlpha(line[x]) != 255) return true;
  }
  return false;
}


// Writes `image` into the directory `t` is at: 8-bit RGB (RGBA with unassociated alpha when a
// pixel is translucent; 16 bits a sample for a picture of 16-bit samples) at its resolution.
// `moreTags` sets what else the directory says before its rows are written.
bool writeDirectory(TIFF* t, const QImage& image, const TiffImageWriter::Compression& compression, QString* error,
                    const std::function<void(TIFF*)>& moreTags = {}) {
  const auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  const bool alpha = translucent(image);
  // A premultiplied picture is stored so (associated alpha): unpremultiplied, its translucent
  // pixels would be rounded.
  const QImage::Format given = image.format();
  const bool associated = alpha && (given == QImage::Format_ARGB32_Premultiplied ||
                                    given == QImage::Format_RGBA8888_Premultiplied ||
                                    given == QImage::Format_RGBA64_Premultiplied);
  // A picture of 16 bits a sample (what a 16-bit file was read as) keeps them.
  const bool deep = image.depth() == 64;
  const uint16_t bits = deep ? 16 : 8;
  const QImage rows = image.convertToFormat(
      deep ? (associated ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA64)
           : (alpha ? (associated ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888)
                    : QImage::Format_RGB888));
  if (rows.isNull()) return fail(QStringLiteral("out of memory"));
  const TiffImageWriter::Compression chosen = writable(compression);
  const uint16_t samples = alpha ? 4 : 3;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(rows.width()));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(rows.height()));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
  if (alpha) {
    const uint16_t extra[] = {associated ? uint16_t(EXTRASAMPLE_ASSOCALPHA) : uint16_t(EXTRASAMPLE_UNASSALPHA)};
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
  }
  TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(chosen.scheme));
  if (takesPredictor(chosen.scheme)) TIFFSetField(t, TIFFTAG_PREDICTOR, uint16_t(chosen.predictor));
  // Strips of about half a megabyte: LZW and Deflate start afresh with each strip, and libtiff's
  // default of 8 KB (two rows of a screenshot) compresses far worse than other writers do.
  const qsizetype rowBytes = qsizetype(rows.width()) * samples * (bits / 8);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(std::max<qsizetype>(1, kStripBytes / rowBytes)));
  if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
    TIFFSetField(t, TIFFTAG_XRESOLUTION, float(std::round(image.dotsPerMeterX() * 0.0254)));
    TIFFSetField(t, TIFFTAG_YRESOLUTION, float(std::round(image.dotsPerMeterY() * 0.0254)));
  }
  if (moreTags) moreTags(t);
  QByteArray line(rowBytes, Qt::Uninitialized);
  for (int y = 0; y < rows.height(); ++y) {
    // libtiff may encode the row in place (the predictor): it gets a copy.
    if (deep) {
      const auto* from = reinterpret_cast<const quint16*>(rows.constScanLine(y));
      auto* to = reinterpret_cast<quint16*>(line.data());
      for (int x = 0; x < rows.width(); ++x)
        for (int c = 0; c < samples; ++c) to[x * samples + c] = from[x * 4 + c];
    } else {
      memcpy(line.data(), rows.constScanLine(y), size_t(rowBytes));
    }
    if (TIFFWriteScanline(t, line.data(), uint32_t(y), 0) < 0)
      return fail(QStringLiteral("the file could not be written"));
  }
  return true;
}

// The old subfile type of the directory `in` is at, read from the file itself: libtiff ignores
// the tag and answers none, though older scanners mark their reduced pages with it alone.
uint16_t oldSubfileType(TIFF* in) {
  QFile file(QFile::decodeName(TIFFFileName(in)));
  if (!file.open(QIODevice::ReadOnly)) return 0;
  const bool big = TIFFIsBigTIFF(in);
  const bool swapped = TIFFIsByteSwapped(in);
  const auto number = [&](const QByteArray& bytes) {
    quint64 value = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
      const qsizetype at = swapped == (QSysInfo::ByteOrder == QSysInfo::LittleEndian) ? i : bytes.size() - 1 - i;
      value = (value << 8) | quint8(bytes.at(at));
    }
    return value;
  };
  const quint64 directory = TIFFCurrentDirOffset(in);
  if (!file.seek(qint64(directory))) return 0;
  const quint64 entries = number(file.read(big ? 8 : 2));
  const qsizetype entrySize = big ? 20 : 12;
  for (quint64 i = 0; i < entries && i < 4096; ++i) {
    const QByteArray entry = file.read(entrySize);
    if (entry.size() != entrySize) return 0;
    // Tag, type (SHORT), count 1, then the value itself at the start of its field.
    if (number(entry.left(2)) == TIFFTAG_OSUBFILETYPE && number(entry.mid(2, 2)) == TIFF_SHORT)
      return uint16_t(number(entry.mid(big ? 12 : 8, 2)));
  }
  return 0;
}

// Whether the page `in` is at is a reduced-resolution copy of another (a thumbnail or preview),
// by either the new or the old subfile type.
bool isReducedCopy(TIFF* in) {
  uint32_t newType = 0;
  return (TIFFGetField(in, TIFFTAG_SUBFILETYPE, &newType) == 1 && (newType & FILETYPE_REDUCEDIMAGE)) ||
         oldSubfileType(in) == OFILETYPE_REDUCEDIMAGE;
}
// The words a page says of itself and who made it: a rewrite of the page carries them over.
constexpr ttag_t kTextTags[] = {TIFFTAG_ARTIST,       TIFFTAG_COPYRIGHT, TIFFTAG_MAKE,     TIFFTAG_MODEL,
                                TIFFTAG_SOFTWARE,     TIFFTAG_DATETIME,  TIFFTAG_HOSTCOMPUTER, TIFFTAG_PAGENAME};

// Sets on the directory `out` is at the text tags and page number of the one `in` is at.
void copyTextTags(TIFF* in, TIFF* out) {
  for (const ttag_t tag : kTextTags) {
    char* text = nullptr;
    if (TIFFGetField(in, tag, &text) == 1 && text && *text) TIFFSetField(out, tag, text);
  }
  uint16_t page = 0, pages = 0;
  if (TIFFGetField(in, TIFFTAG_PAGENUMBER, &page, &pages) == 1) TIFFSetField(out, TIFFTAG_PAGENUMBER, page, pages);
  // The colours as stored are kept, and so is what they mean.
  float* white = nullptr;
  if (TIFFGetField(in, TIFFTAG_WHITEPOINT, &white) == 1 && white) TIFFSetField(out, TIFFTAG_WHITEPOINT, white);
  float* primaries = nullptr;
  if (TIFFGetField(in, TIFFTAG_PRIMARYCHROMATICITIES, &primaries) == 1 && primaries)
    TIFFSetField(out, TIFFTAG_PRIMARYCHROMATICITIES, primaries);
}

// Page `page` of `path` as Qt reads it, in 32-bit RGB; null when it cannot be read.
QImage pageImage(const QString& path, int page) {
  QImageReader reader(path);
  reader.setAutoTransform(false);
  if (page > 0 && !reader.jumpToImage(page)) return {};
  return reader.read().convertToFormat(QImage::Format_RGB32);
}

// How far apart `small` and `large` scaled down to it are: the mean difference of a colour sample,
// 0...255; 255 when either is missing.
int meanDifference(const QImage& small, const QImage& large) {
  if (small.isNull() || large.isNull()) return 255;
  const QImage scaled = large.scaled(small.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  qint64 sum = 0;
  for (int y = 0; y < small.height(); ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(small.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
    for (int x = 0; x < small.width(); ++x)
      sum += std::abs(qRed(a[x]) - qRed(b[x])) + std::abs(qGreen(a[x]) - qGreen(b[x])) + std::abs(qBlue(a[x]) - qBlue(b[x]));
  }
  return int(sum / (3 * qint64(small.width()) * small.height()));
}
// Whether `small` is `large` made smaller: its colours near those of `large` scaled down to it,
// and its light and dark where those of `large` are (two sparse pages of text differ little on
// average, but their words are in different places).
bool isSmallerCopy(const QImage& small, const QImage& large) {
  if (small.isNull() || large.isNull() || meanDifference(small, large) >= kSameSceneDifference) return false;
  const QImage scaled = large.scaled(small.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  double n = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  for (int y = 0; y < small.height(); ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(small.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
    for (int x = 0; x < small.width(); ++x) {
      const double ga = qGray(a[x]), gb = qGray(b[x]);
      n += 1;
      sa += ga;
      sb += gb;
      saa += ga * ga;
      sbb += gb * gb;
      sab += ga * gb;
    }
  }
  const double va = saa - sa * sa / n, vb = sbb - sb * sb / n;
  // A page of one colour has no places to compare: alike when its colour is.
  if (va < 1 || vb < 1) return va < 1 && vb < 1;
  return (sab - sa * sb / n) / std::sqrt(va * vb) > kCopyCorrelation;
}
}  // namespace

namespace TiffImageWriter {

std::optional<Compression> compressionOf(const QString& path) {
  const TiffHandle tiff = openTiff(path, "r");
  if (!tiff) return std::nullopt;
  Compression found;
  uint16_t value = 0;
  if (TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_COMPRESSION, &value) == 1) found.scheme = value;
  if (TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_PREDICTOR, &value) == 1) found.predictor = value;
  return found;
}

std::optional<FirstPage> firstPageOf(const QString& path) {
  const TiffHandle tiff = openTiff(path, "r");
  if (!tiff) return std::nullopt;
  TIFF* t = tiff.get();
  FirstPage page;
  uint16_t value = 0;
  if (TIFFGetFieldDefaulted(t, TIFFTAG_PHOTOMETRIC, &value) == 1) page.photometric = value;
  if (TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &value) == 1) page.bitsPerSample = value;
  if (TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &value) == 1) page.samplesPerPixel = value;
  uint64_t offset = 0;
  page.exif = TIFFGetField(t, TIFFTAG_EXIFIFD, &offset) == 1;
  page.gps = TIFFGetField(t, TIFFTAG_GPSIFD, &offset) == 1;
  uint32_t size = 0;
  void* data = nullptr;
  page.xmp = TIFFGetField(t, TIFFTAG_XMLPACKET, &size, &data) == 1 && size > 0;
  page.iptc = TIFFGetField(t, TIFFTAG_RICHTIFFIPTC, &size, &data) == 1 && size > 0;
  page.profile = TIFFGetField(t, TIFFTAG_ICCPROFILE, &size, &data) == 1 && size > 0;
  page.photoshop = TIFFGetField(t, TIFFTAG_PHOTOSHOP, &size, &data) == 1 && size > 0;
  uint16_t subCount = 0;
  uint64_t* subOffsets = nullptr;
  page.subImages = TIFFGetField(t, TIFFTAG_SUBIFD, &subCount, &subOffsets) == 1 && subCount > 0;
  if (TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &value) == 1) page.sampleFormat = value;
  char* description = nullptr;
  page.description = TIFFGetField(t, TIFFTAG_IMAGEDESCRIPTION, &description) == 1 && description && *description;
  char* documentName = nullptr;
  page.documentName = TIFFGetField(t, TIFFTAG_DOCUMENTNAME, &documentName) == 1 && documentName && *documentName;
  uint16_t extraCount = 0;
  uint16_t* extra = nullptr;
  page.associatedAlpha = TIFFGetField(t, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) == 1 && extraCount > 0 && extra &&
                         extra[0] == EXTRASAMPLE_ASSOCALPHA;
  float x = 0, y = 0;
  uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit);
  if (TIFFGetField(t, TIFFTAG_XRESOLUTION, &x) == 1 && TIFFGetField(t, TIFFTAG_YRESOLUTION, &y) == 1 && x > 0 &&
      y > 0 && unit != RESUNIT_NONE) {
    const double perMetre = unit == RESUNIT_CENTIMETER ? 100.0 : 1 / 0.0254;
    page.dotsPerMeterX = x * perMetre;
    page.dotsPerMeterY = y * perMetre;
  }
  return page;
}

QImage storedUnassociatedRgba(const QString& path) {
  const TiffHandle tiff = openTiff(path, "r");
  if (!tiff) return {};
  TIFF* t = tiff.get();
  uint32_t width = 0, height = 0;
  uint16_t bits = 0, samples = 0, photometric = 0, planar = PLANARCONFIG_CONTIG, orientation = ORIENTATION_TOPLEFT;
  uint16_t extraCount = 0;
  uint16_t* extra = nullptr;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(t, TIFFTAG_ORIENTATION, &orientation);
  const bool unassociated = TIFFGetField(t, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) == 1 && extraCount == 1 &&
                            extra && extra[0] == EXTRASAMPLE_UNASSALPHA;
  if (width == 0 || height == 0 || bits != 8 || samples != 4 || photometric != PHOTOMETRIC_RGB ||
      planar != PLANARCONFIG_CONTIG || orientation != ORIENTATION_TOPLEFT || !unassociated || TIFFIsTiled(t) ||
      TIFFScanlineSize(t) != tmsize_t(width) * 4)
    return {};
  QImage image(int(width), int(height), QImage::Format_RGBA8888);
  if (image.isNull()) return {};
  for (uint32_t y = 0; y < height; ++y)
    if (TIFFReadScanline(t, image.scanLine(int(y)), y, 0) < 0) return {};
  return image;
}

bool laterPagesHaveMetadata(const QString& path) {
  const TiffHandle tiff = openTiff(path, "r");
  if (!tiff) return false;
  TIFF* t = tiff.get();
  for (tdir_t page = 1; TIFFSetDirectory(t, page); ++page) {
    uint64_t offset = 0;
    uint32_t size = 0;
    void* data = nullptr;
    char* text = nullptr;
    if (TIFFGetField(t, TIFFTAG_EXIFIFD, &offset) == 1 || TIFFGetField(t, TIFFTAG_GPSIFD, &offset) == 1 ||
        TIFFGetField(t, TIFFTAG_XMLPACKET, &size, &data) == 1 || TIFFGetField(t, TIFFTAG_RICHTIFFIPTC, &size, &data) == 1 ||
        TIFFGetField(t, TIFFTAG_PHOTOSHOP, &size, &data) == 1 ||
        (TIFFGetField(t, TIFFTAG_IMAGEDESCRIPTION, &text) == 1 && text && *text) ||
        (TIFFGetField(t, TIFFTAG_DOCUMENTNAME, &text) == 1 && text && *text))
      return true;
  }
  return false;
}

bool keepTextTags(const QString& source, const QString& path) {
  const TiffHandle from = openTiff(source, "r");
  if (!from) return true;
  bool any = false;
  for (const ttag_t tag : kTextTags) {
    char* text = nullptr;
    any = any || (TIFFGetField(from.get(), tag, &text) == 1 && text && *text);
  }
  float* values = nullptr;
  any = any || TIFFGetField(from.get(), TIFFTAG_WHITEPOINT, &values) == 1 ||
        TIFFGetField(from.get(), TIFFTAG_PRIMARYCHROMATICITIES, &values) == 1;
  if (!any) return true;
  const TiffHandle to = openTiff(path, "r+");
  if (!to) return false;
  copyTextTags(from.get(), to.get());
  // Rewritten at the file's end and linked in its place: the pages after it stay as they are.
  return TIFFRewriteDirectory(to.get()) == 1 && TIFFFlush(to.get()) == 1;
}

QStringList otherTagsOfFirstPage(const QString& path) {
  QStringList names;
  const TiffHandle tiff = openTiff(path, "r");
  if (!tiff) return names;
  TIFF* t = tiff.get();
  // Kept (the text tags, the colours' meaning) or named on their own.
  static const std::vector<ttag_t> kAccounted = [] {
    std::vector<ttag_t> tags(std::begin(kTextTags), std::end(kTextTags));
    tags.insert(tags.end(), {TIFFTAG_WHITEPOINT, TIFFTAG_PRIMARYCHROMATICITIES, TIFFTAG_PAGENUMBER, TIFFTAG_EXIFIFD,
                             TIFFTAG_GPSIFD, TIFFTAG_XMLPACKET, TIFFTAG_RICHTIFFIPTC, TIFFTAG_ICCPROFILE, TIFFTAG_PHOTOSHOP,
                             TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_DOCUMENTNAME, TIFFTAG_SUBIFD, TIFFTAG_JPEGTABLES});
    return tags;
  }();
  for (int i = 0, count = TIFFGetTagListCount(t); i < count; ++i) {
    const ttag_t tag = TIFFGetTagListEntry(t, i);
    if (std::find(kAccounted.begin(), kAccounted.end(), tag) != kAccounted.end()) continue;
    const TIFFField* field = TIFFFieldWithTag(t, tag);
    const QString name = tag == TIFFTAG_IMAGESOURCEDATA ? QStringLiteral("Photoshop layers")
                         : field && TIFFFieldName(field) ? QString::fromLatin1(TIFFFieldName(field))
                                                         : QStringLiteral("tag %1").arg(tag);
    if (!names.contains(name)) names << name;
  }
  return names;
}

int pageCount(const QString& path) {
  const TiffHandle tiff = openTiff(path, "r");
  if (!tiff) return 0;
  return int(TIFFNumberOfDirectories(tiff.get()));
}

bool appendPages(const QString& source, int firstPage, const QString& path, QString* error) {
  const auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  const TiffHandle from = openTiff(source, "r");
  if (!from) return fail(QStringLiteral("the original could not be read"));
  TIFF* in = from.get();
  const int pages = int(TIFFNumberOfDirectories(in));
  // A reduced-resolution page right after the first (with only others of its kind between) is a
  // thumbnail or preview of it: copied, it would show what the edit changed, a redaction's text
  // among it. It is drawn anew from the picture as written, at its own size.
  QImage edited;
  std::vector<bool> redrawn(size_t(std::max(pages, 0)), false);
  for (int page = 1; page < pages; ++page) {
    if (!TIFFSetDirectory(in, tdir_t(page))) return fail(QStringLiteral("a page could not be read"));
    if (!isReducedCopy(in)) break;
    redrawn[size_t(page)] = true;
  }
  // A page of its own that is the first made smaller (a thumbnail its writer did not mark as one)
  // shows it too, and is drawn anew as well, keeping its own type.
  QImage shownFirst;
  std::vector<bool> unmarked(size_t(std::max(pages, 0)), false);
  uint32_t firstWidth = 0, firstHeight = 0;
  if (pages > 1 && TIFFSetDirectory(in, 0)) {
    TIFFGetField(in, TIFFTAG_IMAGEWIDTH, &firstWidth);
    TIFFGetField(in, TIFFTAG_IMAGELENGTH, &firstHeight);
  }
  for (int page = 1; page < pages && firstWidth && firstHeight; ++page) {
    if (!TIFFSetDirectory(in, tdir_t(page))) return fail(QStringLiteral("a page could not be read"));
    if (redrawn[size_t(page)] || isReducedCopy(in)) continue;
    uint32_t width = 0, height = 0;
    TIFFGetField(in, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(in, TIFFTAG_IMAGELENGTH, &height);
    const bool smaller = width && height && width < firstWidth && height < firstHeight;
    const bool sameShape = std::llabs(qint64(width) * firstHeight - qint64(height) * firstWidth) <=
                           qint64(std::max(firstWidth, firstHeight));
    if (!smaller || !sameShape) continue;
    if (shownFirst.isNull()) shownFirst = pageImage(source, 0);
    if (isSmallerCopy(pageImage(source, page), shownFirst)) redrawn[size_t(page)] = unmarked[size_t(page)] = true;
  }
  // One further on (after another picture) is the first page's when it shows the first page, not
  // the picture it follows: a file may keep its thumbnails at its end.
  for (int page = 1, follows = 0; page < pages; ++page) {
    if (!TIFFSetDirectory(in, tdir_t(page))) return fail(QStringLiteral("a page could not be read"));
    if (!isReducedCopy(in)) {
      follows = page;
      continue;
    }
    if (redrawn[size_t(page)] || follows == 0) continue;
    if (shownFirst.isNull()) shownFirst = pageImage(source, 0);
    const QImage small = pageImage(source, page);
    const int toFirst = meanDifference(small, shownFirst);
    if (toFirst < kSameSceneDifference && toFirst < meanDifference(small, pageImage(source, follows)))
      redrawn[size_t(page)] = true;
  }
  if (std::find(redrawn.begin(), redrawn.end(), true) != redrawn.end()) {
    QImageReader reader(path);
    reader.setAutoTransform(false);
    edited = reader.read();
    if (edited.isNull()) return fail(QStringLiteral("the edited page could not be read back"));
  }
  const TiffHandle to = openTiff(path, "a");
  if (!to) return fail(QStringLiteral("the file could not be opened"));
  TIFF* out = to.get();
  for (int page = firstPage; page < pages; ++page) {
    if (!TIFFSetDirectory(in, tdir_t(page))) return fail(QStringLiteral("a page could not be read"));
    if (redrawn[size_t(page)]) {
      uint32_t width = 0, height = 0;
      uint16_t bits = 8, scheme = COMPRESSION_NONE, predictor = PREDICTOR_NONE;
      TIFFGetField(in, TIFFTAG_IMAGEWIDTH, &width);
      TIFFGetField(in, TIFFTAG_IMAGELENGTH, &height);
      TIFFGetFieldDefaulted(in, TIFFTAG_BITSPERSAMPLE, &bits);
      TIFFGetFieldDefaulted(in, TIFFTAG_COMPRESSION, &scheme);
      TIFFGetFieldDefaulted(in, TIFFTAG_PREDICTOR, &predictor);
      if (width == 0 || height == 0) return fail(QStringLiteral("a page could not be read"));
      QImage small = edited.convertToFormat(bits > 8 ? QImage::Format_RGBA64 : QImage::Format_ARGB32)
                         .scaled(int(width), int(height), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      small.setDotsPerMeterX(0);
      small.setDotsPerMeterY(0);
      const bool marked = !unmarked[size_t(page)];
      const auto itsOwnTags = [in, marked](TIFF* t) {
        uint32_t type = 0;
        const bool typed = TIFFGetField(in, TIFFTAG_SUBFILETYPE, &type) == 1;
        if (marked) TIFFSetField(t, TIFFTAG_SUBFILETYPE, (typed ? type : 0) | FILETYPE_REDUCEDIMAGE);
        else if (typed) TIFFSetField(t, TIFFTAG_SUBFILETYPE, type);
        copyTextTags(in, t);
        uint16_t unit = RESUNIT_INCH;
        float x = 0, y = 0;
        if (TIFFGetField(in, TIFFTAG_XRESOLUTION, &x) == 1 && TIFFGetField(in, TIFFTAG_YRESOLUTION, &y) == 1) {
          TIFFGetFieldDefaulted(in, TIFFTAG_RESOLUTIONUNIT, &unit);
          TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, unit);
          TIFFSetField(t, TIFFTAG_XRESOLUTION, x);
          TIFFSetField(t, TIFFTAG_YRESOLUTION, y);
        }
      };
      if (small.isNull()) return fail(QStringLiteral("out of memory"));
      if (!writeDirectory(out, small, {scheme, predictor}, error, itsOwnTags)) return false;
      if (TIFFWriteDirectory(out) != 1) return fail(QStringLiteral("the file could not be written"));
      continue;
    }
    // The page's own tags, then its compressed data as it was: its pixels stay exactly as stored.
    const auto copy16 = [&](ttag_t tag) {
      uint16_t value = 0;
      if (TIFFGetField(in, tag, &value) == 1) TIFFSetField(out, tag, value);
    };
    const auto copy32 = [&](ttag_t tag) {
      uint32_t value = 0;
      if (TIFFGetField(in, tag, &value) == 1) TIFFSetField(out, tag, value);
    };
    const auto copyFloat = [&](ttag_t tag) {
      float value = 0;
      if (TIFFGetField(in, tag, &value) == 1) TIFFSetField(out, tag, value);
    };
    // Each tag read into a value of the width libtiff stores it in: NewSubfileType is 32 bits,
    // the layout tags 16.
    for (ttag_t tag : {TIFFTAG_IMAGEWIDTH, TIFFTAG_IMAGELENGTH, TIFFTAG_SUBFILETYPE}) copy32(tag);
    for (ttag_t tag : {TIFFTAG_BITSPERSAMPLE, TIFFTAG_SAMPLESPERPIXEL, TIFFTAG_PHOTOMETRIC, TIFFTAG_PLANARCONFIG,
                       TIFFTAG_COMPRESSION, TIFFTAG_PREDICTOR, TIFFTAG_FILLORDER, TIFFTAG_ORIENTATION,
                       TIFFTAG_SAMPLEFORMAT, TIFFTAG_RESOLUTIONUNIT})
      copy16(tag);
    copyFloat(TIFFTAG_XRESOLUTION);
    copyFloat(TIFFTAG_YRESOLUTION);
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    if (TIFFGetField(in, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) == 1) TIFFSetField(out, TIFFTAG_EXTRASAMPLES, extraCount, extra);
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (TIFFGetField(in, TIFFTAG_COLORMAP, &red, &green, &blue) == 1) TIFFSetField(out, TIFFTAG_COLORMAP, red, green, blue);
    uint32_t tablesSize = 0;
    void* tables = nullptr;
    if (TIFFGetField(in, TIFFTAG_JPEGTABLES, &tablesSize, &tables) == 1) TIFFSetField(out, TIFFTAG_JPEGTABLES, tablesSize, tables);
    uint32_t iccSize = 0;
    void* icc = nullptr;
    if (TIFFGetField(in, TIFFTAG_ICCPROFILE, &iccSize, &icc) == 1) TIFFSetField(out, TIFFTAG_ICCPROFILE, iccSize, icc);
    copyTextTags(in, out);
    const bool tiled = TIFFIsTiled(in);
    if (tiled) {
      copy32(TIFFTAG_TILEWIDTH);
      copy32(TIFFTAG_TILELENGTH);
    } else {
      copy32(TIFFTAG_ROWSPERSTRIP);
    }
    const uint32_t chunks = tiled ? TIFFNumberOfTiles(in) : TIFFNumberOfStrips(in);
    QByteArray buffer;
    for (uint32_t chunk = 0; chunk < chunks; ++chunk) {
      const uint64_t size = TIFFGetStrileByteCount(in, chunk);
      buffer.resize(qsizetype(size));
      const tmsize_t read = tiled ? TIFFReadRawTile(in, chunk, buffer.data(), tmsize_t(size))
                                  : TIFFReadRawStrip(in, chunk, buffer.data(), tmsize_t(size));
      if (read < 0) return fail(QStringLiteral("a page could not be read"));
      const tmsize_t written = tiled ? TIFFWriteRawTile(out, chunk, buffer.data(), read)
                                     : TIFFWriteRawStrip(out, chunk, buffer.data(), read);
      if (written != read) return fail(QStringLiteral("the file could not be written"));
    }
    if (TIFFWriteDirectory(out) != 1) return fail(QStringLiteral("the file could not be written"));
  }
  if (TIFFFlush(out) != 1) return fail(QStringLiteral("the file could not be written"));
  return true;
}

bool write(const QImage& image, const QString& path, const Compression& compression, QString* error) {
  const auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (image.isNull()) return fail(QStringLiteral("the image is empty"));
  const TiffHandle tiff = openTiff(path, "w");
  if (!tiff) return fail(QStringLiteral("the file could not be created"));
  if (!writeDirectory(tiff.get(), image, compression, error)) return false;
  if (TIFFFlush(tiff.get()) != 1) return fail(QStringLiteral("the file could not be written"));
  return true;
}

}  // namespace TiffImageWriter
