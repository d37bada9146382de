#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

// An image that may hold several bitmap renderings (1x, 2x, ...) and, for vector sources, a way
// to draw itself; the screenshot service's window images arrive in this form.
struct PlatformImage {
  QList<QImage> representations;  // in order; a null entry is a representation that is not a bitmap
  QSize size;                     // the image's own size
  std::function<QImage(const QSize&)> draw;  // renders at a size; empty for bitmap-only images
  QByteArray tiffData;            // the image as TIFF data, when it has one
};

// The screenshot service's image helpers. Synchronous and stateless; the two conversions block
// their thread while the outside encoder runs (call them off the interface thread).
//
// No file is ever replaced: each helper writes under the destination's name or the next free
// "name 2.ext" beside it and reports the path it used.
class ScreenshotImageHelpers {
 public:
  ScreenshotImageHelpers() = delete;

  // "jpg"/"jpeg" JPEG, "tiff", "heic", "bmp", "avif"; any other text (also "png" and "webp") PNG.
  // Lossy formats at full quality. False when the file could not be written, with the failed
  // write's errno in `errorNumber` (0 when there was none to tell).
  static bool writeScreenshotImage(const QImage& image, const QString& destination, const QString& format,
                                   QString* writtenPath = nullptr, int* errorNumber = nullptr);
  // Through a PNG of the image held only in memory (EncoderBridgeImage). The path written, or none.
  static std::optional<QString> convertToWebPViaPNGBridge(const QImage& image, const QString& destination,
                                                          const QString& label = {});
  static std::optional<QString> convertToAVIFViaPNGBridge(const QImage& image, const QString& destination,
                                                          const QString& label = {});
  // A still is usable when it decodes to an image of non-zero size, whatever its byte count: a
  // plain area compresses to far under 1 KB. (Recordings keep their byte rule.)
  static bool isUsableScreenshotFile(const QString& path);
  // The decoded image of a usable still; none when the file is missing or does not decode.
  static std::optional<QImage> readUsableScreenshot(const QString& path);
  static std::optional<QImage> captureWindowImage(quint32 windowID, bool includeShadow);
  // A window's still as the desktop gave it (GNOME's carry the client-side shadow, transparent)
  // for a file of `extension`: whole where the format keeps alpha; for one that does not (jpeg,
  // bmp) the shadow is cut away, to the rectangle of the window's opaque pixels, and what
  // transparency is left inside it (rounded corners) lies over white instead of black.
  static QImage windowStillForFormat(const QImage& still, const QString& extension);
  static std::optional<QImage> largestBitmapCGImage(const PlatformImage& image);
};
