#include "capture/screenshot/tiff_image_writer.h"

#include "capture/screenshot/tiff_file.h"
#include "capture/screenshot/tiff_later_pages.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr qsizetype kStripBytes = 512 * 1024;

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

bool isFax(uint16_t scheme) {
  return scheme == COMPRESSION_CCITTFAX3 || scheme == COMPRESSION_CCITTFAX4 || scheme == COMPRESSION_CCITTRLE ||
         scheme == COMPRESSION_CCITTRLEW;
}

// Writes `grey` (8-bit grey) into the directory `t` is at as 8-bit grey, or as black and white
// (`bilevel`: each sample 0 or 255) in `photometric`'s sense of its bits; a black and white page
// may keep the fax compression it had. `moreTags` as for writeDirectory.
bool writeGreyDirectory(TIFF* t, const QImage& grey, bool bilevel, uint16_t photometric,
                        const TiffImageWriter::Compression& compression, QString* error,
                        const std::function<void(TIFF*)>& moreTags = {}) {
  const auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  const QImage rows = grey.convertToFormat(QImage::Format_Grayscale8);
  if (rows.isNull()) return fail(QStringLiteral("out of memory"));
  TiffImageWriter::Compression chosen = writable(compression);
  if (bilevel && isFax(compression.scheme))
    chosen = {compression.scheme == COMPRESSION_CCITTFAX3 ? uint16_t(COMPRESSION_CCITTFAX3) : uint16_t(COMPRESSION_CCITTFAX4),
              PREDICTOR_NONE};
  const bool whiteIsZero = bilevel && photometric == PHOTOMETRIC_MINISWHITE;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(rows.width()));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(rows.height()));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(bilevel ? 1 : 8));
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(whiteIsZero ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK));
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
  TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(chosen.scheme));
  if (takesPredictor(chosen.scheme)) TIFFSetField(t, TIFFTAG_PREDICTOR, uint16_t(chosen.predictor));
  const qsizetype rowBytes = bilevel ? (qsizetype(rows.width()) + 7) / 8 : qsizetype(rows.width());
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(std::max<qsizetype>(1, kStripBytes / rowBytes)));
  if (moreTags) moreTags(t);
  QByteArray line(rowBytes, Qt::Uninitialized);
  for (int y = 0; y < rows.height(); ++y) {
    const uchar* from = rows.constScanLine(y);
    if (bilevel) {
      line.fill('\0');
      for (int x = 0; x < rows.width(); ++x)
        if ((from[x] >= 128) != whiteIsZero) line[x / 8] = char(quint8(line.at(x / 8)) | (0x80 >> (x % 8)));
    } else {
      memcpy(line.data(), from, size_t(rowBytes));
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

// The pages a rewrite leaves out, as a page's number counts them: those before it, and all.
struct PagesGone {
  int before = 0;
  int all = 0;
};

// Sets on the directory `out` is at the text tags and page number of the one `in` is at; a text
// that holds a picture (which may show what an edit covered) is left out. The number counts the
// pages kept (`gone` went): no gap where a page went, and the total the file holds. A total
// that was not known (0), or that the pages gone would empty, is left as it was.
void copyTextTags(TIFF* in, TIFF* out, PagesGone gone = {}) {
  for (const ttag_t tag : TiffFile::kTextTags) {
    char* text = nullptr;
    if (TIFFGetField(in, tag, &text) == 1 && text && *text && !TiffFile::textHoldsPicture(in, tag))
      TIFFSetField(out, tag, text);
  }
  uint16_t page = 0, pages = 0;
  if (TIFFGetField(in, TIFFTAG_PAGENUMBER, &page, &pages) == 1) {
    if (page >= gone.before) page = uint16_t(page - gone.before);
    if (pages > gone.all) pages = uint16_t(pages - gone.all);
    TIFFSetField(out, TIFFTAG_PAGENUMBER, page, pages);
  }
  // The colours as stored are kept, and so is what they mean.
  float* white = nullptr;
  if (TIFFGetField(in, TIFFTAG_WHITEPOINT, &white) == 1 && white) TIFFSetField(out, TIFFTAG_WHITEPOINT, white);
  float* primaries = nullptr;
  if (TIFFGetField(in, TIFFTAG_PRIMARYCHROMATICITIES, &primaries) == 1 && primaries)
    TIFFSetField(out, TIFFTAG_PRIMARYCHROMATICITIES, primaries);
}

// Sets on the directory `out` is at the resolution of the one `in` is at, where it has one.
void copyResolution(TIFF* in, TIFF* out) {
  uint16_t unit = RESUNIT_INCH;
  float x = 0, y = 0;
  if (TIFFGetField(in, TIFFTAG_XRESOLUTION, &x) != 1 || TIFFGetField(in, TIFFTAG_YRESOLUTION, &y) != 1) return;
  TIFFGetFieldDefaulted(in, TIFFTAG_RESOLUTIONUNIT, &unit);
  TIFFSetField(out, TIFFTAG_RESOLUTIONUNIT, unit);
  TIFFSetField(out, TIFFTAG_XRESOLUTION, x);
  TIFFSetField(out, TIFFTAG_YRESOLUTION, y);
}

// Writes the page `in` is at anew into `out`, its own size, kind (colour, grey, black and white),
// type and words kept: `picture` drawn as the page showed the first page (a page that is the
// first made smaller), or its own pixels (a page whose compression cannot be copied as stored).
bool writeAnew(TIFF* in, TIFF* out, const TiffLaterPages::Page& page, const QImage& picture, PagesGone gone,
               QString* error) {
  const auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  uint32_t width = 0, height = 0;
  uint16_t bits = 8, scheme = COMPRESSION_NONE, predictor = PREDICTOR_NONE, photometric = PHOTOMETRIC_MINISBLACK;
  TIFFGetField(in, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(in, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(in, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(in, TIFFTAG_COMPRESSION, &scheme);
  TIFFGetFieldDefaulted(in, TIFFTAG_PREDICTOR, &predictor);
  TIFFGetFieldDefaulted(in, TIFFTAG_PHOTOMETRIC, &photometric);
  if (width == 0 || height == 0 || picture.isNull()) return fail(QStringLiteral("a page could not be read"));
  const bool redrawn = page.fate == TiffLaterPages::Page::Fate::redrawn;
  // A compression that could not be copied is not written again either.
  const TiffImageWriter::Compression compression =
      redrawn ? TiffImageWriter::Compression{scheme, predictor}
              : TiffImageWriter::Compression{page.match.bilevel ? uint16_t(COMPRESSION_CCITTFAX4) : uint16_t(COMPRESSION_LZW),
                                             PREDICTOR_HORIZONTAL};
  QImage pixels = redrawn ? PageLikeness::drawnAs(picture, QSize(int(width), int(height)), page.match) : picture;
  if (pixels.isNull()) return fail(QStringLiteral("out of memory"));
  pixels.setDotsPerMeterX(0);
  pixels.setDotsPerMeterY(0);
  const auto itsOwnTags = [in, scheme, gone](TIFF* t) {
    uint32_t type = 0;
    const bool typed = TIFFGetField(in, TIFFTAG_SUBFILETYPE, &type) == 1;
    // Marked reduced by the old type alone, as older scanners do: said the way readers now look.
    if (oldSubfileType(in) == OFILETYPE_REDUCEDIMAGE) type |= FILETYPE_REDUCEDIMAGE;
    if (typed || type) TIFFSetField(t, TIFFTAG_SUBFILETYPE, type);
    uint32_t options = 0;
    uint16_t written = COMPRESSION_NONE;
    TIFFGetField(t, TIFFTAG_COMPRESSION, &written);
    if (written == COMPRESSION_CCITTFAX3 && scheme == COMPRESSION_CCITTFAX3 &&
        TIFFGetField(in, TIFFTAG_GROUP3OPTIONS, &options) == 1)
      TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, options);
    copyTextTags(in, t, gone);
    copyResolution(in, t);
  };
  const bool written = page.match.grey
                           ? writeGreyDirectory(out, pixels, page.match.bilevel, photometric, compression, error, itsOwnTags)
                           : writeDirectory(out, bits > 8 ? pixels.convertToFormat(QImage::Format_RGBX64) : pixels,
                                            compression, error, itsOwnTags);
  if (!written) return false;
  return TIFFWriteDirectory(out) == 1 || fail(QStringLiteral("the file could not be written"));
}

// Copies the page `in` is at into `out` as stored: its tags (every one its compression and
// colours need to be read as before) and its compressed data as it was, so that its pixels stay
// exactly what they were. A colour profile holding a picture is left out (`withoutProfile`).
bool copyAsStored(TIFF* in, TIFF* out, bool withoutProfile, PagesGone gone) {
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
  const auto copyPair = [&](ttag_t tag) {
    uint16_t first = 0, second = 0;
    if (TIFFGetField(in, tag, &first, &second) == 1) TIFFSetField(out, tag, first, second);
  };
  const auto copyFloats = [&](ttag_t tag) {
    float* values = nullptr;
    if (TIFFGetField(in, tag, &values) == 1 && values) TIFFSetField(out, tag, values);
  };
  // Each tag read into a value of the width libtiff stores it in: NewSubfileType is 32 bits,
  // the layout tags 16. The compression comes before what its codec itself keeps.
  for (ttag_t tag : {TIFFTAG_IMAGEWIDTH, TIFFTAG_IMAGELENGTH, TIFFTAG_SUBFILETYPE}) copy32(tag);
  for (ttag_t tag : {TIFFTAG_BITSPERSAMPLE, TIFFTAG_SAMPLESPERPIXEL, TIFFTAG_PHOTOMETRIC, TIFFTAG_PLANARCONFIG,
                     TIFFTAG_COMPRESSION, TIFFTAG_PREDICTOR, TIFFTAG_FILLORDER, TIFFTAG_ORIENTATION,
                     TIFFTAG_SAMPLEFORMAT, TIFFTAG_RESOLUTIONUNIT, TIFFTAG_THRESHHOLDING, TIFFTAG_MINSAMPLEVALUE,
                     TIFFTAG_MAXSAMPLEVALUE, TIFFTAG_YCBCRPOSITIONING, TIFFTAG_INKSET, TIFFTAG_NUMBEROFINKS})
    copy16(tag);
  for (ttag_t tag : {TIFFTAG_XRESOLUTION, TIFFTAG_YRESOLUTION, TIFFTAG_XPOSITION, TIFFTAG_YPOSITION}) copyFloat(tag);
  for (ttag_t tag : {TIFFTAG_YCBCRSUBSAMPLING, TIFFTAG_HALFTONEHINTS, TIFFTAG_DOTRANGE}) copyPair(tag);
  for (ttag_t tag : {TIFFTAG_REFERENCEBLACKWHITE, TIFFTAG_YCBCRCOEFFICIENTS}) copyFloats(tag);
  // A fax page's data means nothing without its options: whether its lines are coded in two
  // dimensions, whether they are padded to whole bytes.
  uint16_t scheme = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(in, TIFFTAG_COMPRESSION, &scheme);
  if (scheme == COMPRESSION_CCITTFAX3) copy32(TIFFTAG_GROUP3OPTIONS);
  if (scheme == COMPRESSION_CCITTFAX4) copy32(TIFFTAG_GROUP4OPTIONS);
  if (isFax(scheme)) {
    copy32(TIFFTAG_BADFAXLINES);
    copy16(TIFFTAG_CLEANFAXDATA);
    copy32(TIFFTAG_CONSECUTIVEBADFAXLINES);
  }
  uint16_t extraCount = 0;
  uint16_t* extra = nullptr;
  if (TIFFGetField(in, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) == 1) TIFFSetField(out, TIFFTAG_EXTRASAMPLES, extraCount, extra);
  uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  if (TIFFGetField(in, TIFFTAG_COLORMAP, &red, &green, &blue) == 1) TIFFSetField(out, TIFFTAG_COLORMAP, red, green, blue);
  if (TIFFGetField(in, TIFFTAG_TRANSFERFUNCTION, &red, &green, &blue) == 1) TIFFSetField(out, TIFFTAG_TRANSFERFUNCTION, red, green, blue);
  uint32_t tablesSize = 0;
  void* tables = nullptr;
  if (TIFFGetField(in, TIFFTAG_JPEGTABLES, &tablesSize, &tables) == 1) TIFFSetField(out, TIFFTAG_JPEGTABLES, tablesSize, tables);
  uint32_t iccSize = 0;
  void* icc = nullptr;
  if (!withoutProfile && TIFFGetField(in, TIFFTAG_ICCPROFILE, &iccSize, &icc) == 1)
    TIFFSetField(out, TIFFTAG_ICCPROFILE, iccSize, icc);
  copyTextTags(in, out, gone);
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
    if (read < 0) return false;
    const tmsize_t written = tiled ? TIFFWriteRawTile(out, chunk, buffer.data(), read)
                                   : TIFFWriteRawStrip(out, chunk, buffer.data(), read);
    if (written != read) return false;
  }
  return TIFFWriteDirectory(out) == 1;
}

// Whether the pages `a` and `b` are at decode to the same samples, strip by strip or tile by
// tile. A page the original itself cannot decode is as it was when its data is.
bool decodesAlike(TIFF* a, TIFF* b) {
  const bool tiled = TIFFIsTiled(a);
  if (tiled != bool(TIFFIsTiled(b))) return false;
  const uint32_t chunks = tiled ? TIFFNumberOfTiles(a) : TIFFNumberOfStrips(a);
  if (chunks != (tiled ? TIFFNumberOfTiles(b) : TIFFNumberOfStrips(b))) return false;
  const tmsize_t size = tiled ? TIFFTileSize(a) : TIFFStripSize(a);
  if (size <= 0 || size != (tiled ? TIFFTileSize(b) : TIFFStripSize(b))) return false;
  // Cleared: a decoder may leave the padding of a chunk's last blocks as it found it.
  QByteArray first(size, '\0'), second(size, '\0');
  for (uint32_t chunk = 0; chunk < chunks; ++chunk) {
    const tmsize_t read = tiled ? TIFFReadEncodedTile(a, chunk, first.data(), size) : TIFFReadEncodedStrip(a, chunk, first.data(), size);
    if (read < 0) continue;
    const tmsize_t again = tiled ? TIFFReadEncodedTile(b, chunk, second.data(), size) : TIFFReadEncodedStrip(b, chunk, second.data(), size);
    if (again != read || memcmp(first.constData(), second.constData(), size_t(read)) != 0) return false;
  }
  return true;
}
}  // namespace

namespace TiffImageWriter {

std::optional<Compression> compressionOf(const QString& path) {
  const TiffFile::Handle tiff = TiffFile::open(path, "r");
  if (!tiff) return std::nullopt;
  Compression found;
  uint16_t value = 0;
  if (TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_COMPRESSION, &value) == 1) found.scheme = value;
  if (TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_PREDICTOR, &value) == 1) found.predictor = value;
  return found;
}

std::optional<FirstPage> firstPageOf(const QString& path) {
  const TiffFile::Handle tiff = TiffFile::open(path, "r");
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
  const TiffFile::Handle tiff = TiffFile::open(path, "r");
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
  const TiffFile::Handle tiff = TiffFile::open(path, "r");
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
  const TiffFile::Handle from = TiffFile::open(source, "r");
  if (!from) return true;
  bool any = false;
  for (const ttag_t tag : TiffFile::kTextTags) {
    char* text = nullptr;
    any = any || (TIFFGetField(from.get(), tag, &text) == 1 && text && *text);
  }
  float* values = nullptr;
  uint16_t page = 0, pages = 0;
  any = any || TIFFGetField(from.get(), TIFFTAG_WHITEPOINT, &values) == 1 ||
        TIFFGetField(from.get(), TIFFTAG_PRIMARYCHROMATICITIES, &values) == 1 ||
        TIFFGetField(from.get(), TIFFTAG_PAGENUMBER, &page, &pages) == 1;
  if (!any) return true;
  // The pages the rewrite left out are not counted in the first page's total.
  const int gone = std::max(0, int(TIFFNumberOfDirectories(from.get())) - pageCount(path));
  const TiffFile::Handle to = TiffFile::open(path, "r+");
  if (!to) return false;
  copyTextTags(from.get(), to.get(), PagesGone{0, gone});
  // Rewritten at the file's end and linked in its place: the pages after it stay as they are.
  return TIFFRewriteDirectory(to.get()) == 1 && TIFFFlush(to.get()) == 1;
}

QStringList otherTagsOfFirstPage(const QString& path) {
  const TiffFile::Handle tiff = TiffFile::open(path, "r");
  return tiff ? TiffFile::otherTags(tiff.get(), TiffFile::tagsAccountedFor()) : QStringList();
}

QStringList pageLosses(const QString& path) { return TiffLaterPages::lossesOf(TiffLaterPages::of(path)); }

int pageCount(const QString& path) {
  const TiffFile::Handle tiff = TiffFile::open(path, "r");
  if (!tiff) return 0;
  return int(TIFFNumberOfDirectories(tiff.get()));
}

bool appendPages(const QString& source, int firstPage, const QString& path, QString* error, int* errorNumber) {
  const auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  // A write refused (a full disk) says why by the errno it left, before anything else can change it.
  const auto failWriting = [&](const QString& why) {
    if (errorNumber) *errorNumber = errno;
    return fail(why);
  };
  using Fate = TiffLaterPages::Page::Fate;
  const std::vector<TiffLaterPages::Page> plan = TiffLaterPages::of(source);
  const TiffFile::Handle from = TiffFile::open(source, "r");
  if (!from || plan.empty()) return fail(QStringLiteral("the original could not be read"));
  TIFF* in = from.get();
  const int pages = int(plan.size());
  // A page drawn anew is drawn from the picture as written, which the edit made.
  QImage edited;
  if (std::any_of(plan.begin() + std::min(firstPage, pages), plan.end(),
                  [](const TiffLaterPages::Page& page) { return page.fate == Fate::redrawn; })) {
    QImageReader reader(path);
    reader.setAutoTransform(false);
    edited = reader.read();
    if (edited.isNull()) return fail(QStringLiteral("the edited page could not be read back"));
  }
  int written = pageCount(path);
  // The pages copied as stored, by their place in the original and in the file written.
  std::vector<std::pair<tdir_t, tdir_t>> copied;
  {
    errno = 0;
    const TiffFile::Handle to = TiffFile::open(path, "a");
    if (!to) return failWriting(QStringLiteral("the file could not be opened"));
    TIFF* out = to.get();
    const auto dropped = [](const TiffLaterPages::Page& page) { return page.fate == Fate::dropped; };
    PagesGone gone{0, int(std::count_if(plan.begin() + std::min(firstPage, pages), plan.end(), dropped))};
    for (int page = firstPage; page < pages; ++page) {
      const TiffLaterPages::Page& later = plan[size_t(page)];
      if (dropped(later)) {
        ++gone.before;
        continue;
      }
      if (!TIFFSetDirectory(in, tdir_t(page))) return fail(QStringLiteral("a page could not be read"));
      errno = 0;
      if (later.fate != Fate::kept) {
        if (!writeAnew(in, out, later, later.fate == Fate::redrawn ? edited : TiffFile::pageImage(source, page), gone,
                       error)) {
          if (errorNumber) *errorNumber = errno;
          return false;
        }
      } else {
        if (!copyAsStored(in, out, later.profileHoldsPicture, gone)) return failWriting(QStringLiteral("the file could not be written"));
        copied.emplace_back(tdir_t(page), tdir_t(written));
      }
      ++written;
    }
    errno = 0;
    if (TIFFFlush(out) != 1) return failWriting(QStringLiteral("the file could not be written"));
  }
  // Each copied page reads as it did: a tag its compression needs that did not come along would
  // leave a page only garbage, and the save would not be what it says.
  // Both read afresh, as a reader opening them would.
  const TiffFile::Handle before = copied.empty() ? nullptr : TiffFile::open(source, "r");
  const TiffFile::Handle after = copied.empty() ? nullptr : TiffFile::open(path, "r");
  for (const auto& [original, copy] : copied)
    if (!before || !after || !TIFFSetDirectory(before.get(), original) || !TIFFSetDirectory(after.get(), copy) ||
        !decodesAlike(before.get(), after.get()))
      return fail(QStringLiteral("page %1 could not be kept as it was").arg(original + 1));
  return true;
}

bool write(const QImage& image, const QString& path, const Compression& compression, QString* error, int* errorNumber) {
  const auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  // libtiff says only that a write failed: the errno it left says why (a full disk), taken before
  // the file is closed.
  const auto failWriting = [&](const QString& why) {
    if (errorNumber) *errorNumber = errno;
    return fail(why);
  };
  if (image.isNull()) return fail(QStringLiteral("the image is empty"));
  errno = 0;
  const TiffFile::Handle tiff = TiffFile::open(path, "w");
  if (!tiff) return failWriting(QStringLiteral("the file could not be created"));
  errno = 0;
  if (!writeDirectory(tiff.get(), image, compression, error)) {
    if (errorNumber) *errorNumber = errno;
    return false;
  }
  errno = 0;
  if (TIFFFlush(tiff.get()) != 1) return failWriting(QStringLiteral("the file could not be written"));
  return true;
}

}  // namespace TiffImageWriter
