#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

// TIFF through libtiff, for a rewrite that keeps the compression of the file it replaces: Qt's
// writer knows only "none" and LZW without a predictor, which makes a file compressed another way
// (or with the horizontal predictor) several times larger.
namespace TiffImageWriter {

// How a TIFF's pixels are compressed: the values of its Compression and Predictor tags.
struct Compression {
  quint16 scheme = 1;     // 1 none, 5 LZW, 8 Deflate, 32773 PackBits, ...
  quint16 predictor = 1;  // 1 none, 2 horizontal differencing
  bool operator==(const Compression&) const = default;
};

// The compression of the first image of the TIFF at `path`; none when libtiff cannot read it.
std::optional<Compression> compressionOf(const QString& path);

// What the first page holds beyond its pixels' layout, as a rewrite of it would need to keep.
struct FirstPage {
  quint16 photometric = 2;  // 0/1 grey, 2 RGB, 3 palette, 5 CMYK, ...
  quint16 bitsPerSample = 8;
  quint16 samplesPerPixel = 3;
  bool exif = false;     // an EXIF directory (camera settings, dates)
  bool gps = false;      // a GPS directory
  bool xmp = false;      // XMP packet
  bool iptc = false;     // IPTC record
  bool profile = false;  // ICC colour profile
  bool subImages = false;  // SubIFDs: reduced-resolution copies of the page (a rewrite has none)
  bool photoshop = false;  // Photoshop image resources (layers, paths, a thumbnail)
  quint16 sampleFormat = 1;  // 1 unsigned integers, 2 signed, 3 floating point
  bool description = false;  // ImageDescription
  bool documentName = false;  // DocumentName
  bool associatedAlpha = false;  // its first extra sample is premultiplied alpha
  // Its resolution in dots a metre, when it has one.
  double dotsPerMeterX = 0;
  double dotsPerMeterY = 0;
};
// The first page of the TIFF at `path`; none when libtiff cannot read it.
std::optional<FirstPage> firstPageOf(const QString& path);

// The first page's pixels exactly as stored, for an 8-bit RGBA page with unassociated alpha in
// strips (a reader that hands them on premultiplied rounds the translucent ones); null for any
// other page, or one not stored upright.
QImage storedUnassociatedRgba(const QString& path);

// Whether a page after the first of the TIFF at `path` has metadata of its own (EXIF, GPS, XMP,
// IPTC, Photoshop data, a description or document name), which its copy leaves out.
bool laterPagesHaveMetadata(const QString& path);

// Sets on the first page of the TIFF at `path` the text tags (artist, copyright, make, model,
// software, date, host computer, page name), the page number and the white point and primaries
// the first page of `source` has, the number's total counting only the pages `path` kept of
// `source`'s; false when it fails.
bool keepTextTags(const QString& source, const QString& path);

// The names of the tags on the first page of the TIFF at `path` that a rewrite neither writes
// anew nor keeps (a map's coordinates, Photoshop's layers, another program's own), in order.
QStringList otherTagsOfFirstPage(const QString& path);

// How many pages (directories) the TIFF at `path` has; 0 when libtiff cannot read it.
int pageCount(const QString& path);

// Appends the pages of `source` from `firstPage` on to the TIFF at `path`, each with its own tags
// and its compressed data copied as it is, so that their pixels are exactly what they were; but
// a page that shows the first page is not kept as it was: made smaller (a thumbnail, a preview,
// a grey or letterboxed copy), it is drawn anew the same way from the first page of `path` (the
// edit as written); any other goes, and the numbers of the pages kept close up behind it. A page
// whose compression cannot be copied as stored is written anew from its pixels. False with `error` set when it fails, or when a copied page would
// not read as it did; `errorNumber`: the errno of the write that failed (ENOSPC: the disk is
// full), 0 when none did.
bool appendPages(const QString& source, int firstPage, const QString& path, QString* error = nullptr,
                 int* errorNumber = nullptr);

// What a rewrite of the first page of the TIFF at `path` (appendPages after it) cannot keep of
// the file's pages as they are, in words for the user: the pages it leaves out and why, those
// stored anew, their words and profiles that hold a picture.
QStringList pageLosses(const QString& path);

// Writes `image` at `path` as 8-bit RGB (RGBA when a pixel is translucent, with associated alpha
// for a premultiplied picture, unassociated for another;
// 16 bits a sample for a picture of 16-bit samples)
// at its resolution, compressed as asked; a scheme this libtiff cannot encode (JPEG inside a TIFF
// among them) becomes LZW with the horizontal predictor. False with `error` set when it fails
// (a full disk: `errorNumber` ENOSPC, the errno of the write that failed); what was left at
// `path` is the caller's to remove.
bool write(const QImage& image, const QString& path, const Compression& compression, QString* error = nullptr,
           int* errorNumber = nullptr);

}  // namespace TiffImageWriter
