#pragma once

#include "capture/screenshot/display_capture_error.h"
#include "capture/screenshot/image_format.h"
#include "capture/screenshot/tiff_image_writer.h"
#include "platform/capture/jpeg_encoder.h"

#include <QImage>
#include <QSet>
#include <QString>
#include <optional>

// The one writer of a still image in any of the seven formats. PNG is written by our own parallel
// writer (platform/capture/png_encoder.h; Qt's for 16-bit images), JPEG of opaque 8-bit RGB by
// TurboJPEG (platform/capture/jpeg_encoder.h), other JPEG, TIFF and BMP by Qt's image writers
// (a TIFF that keeps a compression by libtiff, capture/screenshot/tiff_image_writer.h),
// HEIC (and AVIF when avifenc is missing) by libheif; together they are the
// "built-in writer". WebP is written only by cwebp and AVIF by avifenc when it is found, each
// reading a PNG of the image held only in memory (EncoderBridgeImage).
//
// A file already at the destination is never replaced or removed: the image is published under
// the destination's name or the first free "name 2.ext" beside it, and the result says which.
// A failed write leaves nothing under the user's name. PNG goes straight into a file created
// exclusively under the free name; the other writers stage beside it and publish by renaming. Synchronous, stateless, any thread; the
// outside encoders block the calling thread.
struct ImageSaveResult {
  QString path;  // the file written
  std::optional<DisplayCaptureError> error;
  bool ok() const { return !error.has_value(); }
};

// What a rewrite keeps of the file it replaces (the markup editor's save in place): a TIFF's
// compression and other pages, a JPEG's chroma sampling, a PNG's colour profile. Empty, as for a
// new file: TIFF uncompressed, JPEG 4:2:0.
struct KeptImageEncoding {
  std::optional<TiffImageWriter::Compression> tiffCompression;
  std::optional<JpegEncoder::ChromaSampling> jpegSampling;
  // A TIFF of several pages: the file whose pages after the first (the one edited) are kept.
  QString tiffPagesFrom;
  // A PNG keeps the colour profile its picture carries (read from the file it replaces).
  bool pngColourProfile = false;
  // What the file at `path`, of `format`, was written with.
  static KeptImageEncoding of(const QString& path, ImageFormat format);
};

namespace ImageIOEncoding {

// Type identifiers the built-in writer can produce right now (libheif's encoders are probed).
QSet<QString> writableTypeIdentifiers();
bool canWriteAVIF();

ImageSaveResult writeWithImageIO(const QImage& image, const QString& destination, ImageFormat format, double quality,
                                 const KeptImageEncoding& kept = {});
ImageSaveResult saveImage(const QImage& image, const QString& destination, ImageFormat format, int webPQuality,
                          double quality);

// 1...90 from a quality of 0...1: quality 1 → 90, 0.5 → 50, 0 → 1.
int avifencQuality(double quality);

}  // namespace ImageIOEncoding
