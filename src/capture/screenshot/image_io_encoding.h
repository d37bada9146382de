#pragma once

#include "capture/screenshot/display_capture_error.h"
#include "capture/screenshot/image_format.h"

#include <QImage>
#include <QSet>
#include <QString>
#include <optional>

// The one writer of a still image in any of the seven formats. PNG, JPEG, TIFF and BMP are
// written by Qt's image writers, HEIC (and AVIF when avifenc is missing) by libheif; together they
// are the "built-in writer". WebP is written only by cwebp and AVIF by avifenc when it is found,
// each from a temporary PNG "quillora-webp-bridge-"/"quillora-avif-bridge-" + UUID + ".png" in
// the temporary folder, removed in every outcome.
//
// A file already at the destination is never replaced or removed: the image is published under
// the destination's name or the first free "name 2.ext" beside it, and the result says which.
// A failed write leaves nothing under the user's name. Synchronous, stateless, any thread; the
// outside encoders block the calling thread.
struct ImageSaveResult {
  QString path;  // the file written
  std::optional<DisplayCaptureError> error;
  bool ok() const { return !error.has_value(); }
};

namespace ImageIOEncoding {

// Type identifiers the built-in writer can produce right now (libheif's encoders are probed).
QSet<QString> writableTypeIdentifiers();
bool canWriteAVIF();

ImageSaveResult writeWithImageIO(const QImage& image, const QString& destination, ImageFormat format, double quality);
ImageSaveResult saveImage(const QImage& image, const QString& destination, ImageFormat format, int webPQuality,
                          double quality);

// 1...90 from a quality of 0...1: quality 1 → 90, 0.5 → 50, 0 → 1.
int avifencQuality(double quality);

void removeTemporaryFile(const QString& path);

// A new bridge path in the temporary folder: prefix + UUID + ".png".
QString makeBridgePath(const QString& prefix);
// Writes the image as PNG at `path`, creating the file exclusively. False when it cannot.
bool writeBridgePng(const QImage& image, const QString& path);

}  // namespace ImageIOEncoding
