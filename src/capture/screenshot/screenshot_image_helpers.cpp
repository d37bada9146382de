#include "capture/screenshot/screenshot_image_helpers.h"

#include "capture/screenshot/encoder_bridge_image.h"
#include "capture/screenshot/image_format.h"
#include "capture/screenshot/image_io_encoding.h"
#include "capture/screenshot/window_preview_capture.h"
#include "platform/foundation/subsystem_diagnostics_buffer.h"
#include "platform/foundation/log.h"
#include "capture/screenshot/image_encoder_tools.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

namespace {

QString suffixFor(const QString& label) {
  return label.isEmpty() ? QString() : QStringLiteral(" (") + label + QLatin1Char(')');
}

ImageFormat formatFromText(const QString& format) {
  if (format == QLatin1String("jpg") || format == QLatin1String("jpeg")) return ImageFormat::jpeg;
  if (format == QLatin1String("tiff")) return ImageFormat::tiff;
  if (format == QLatin1String("heic")) return ImageFormat::heic;
  if (format == QLatin1String("bmp")) return ImageFormat::bmp;
  if (format == QLatin1String("avif")) return ImageFormat::avif;
  return ImageFormat::png;
}

}  // namespace

bool ScreenshotImageHelpers::writeScreenshotImage(const QImage& image, const QString& destination,
                                                  const QString& format, QString* writtenPath, int* errorNumber) {
  const ImageSaveResult result = ImageIOEncoding::writeWithImageIO(image, destination, formatFromText(format), 1.0);
  if (writtenPath) *writtenPath = result.path;
  if (errorNumber) *errorNumber = result.error ? result.error->errorNumber() : 0;
  return result.ok();
}

QImage ScreenshotImageHelpers::windowStillForFormat(const QImage& still, const QString& extension) {
  const QString format = extension.toLower();
  if (!still.hasAlphaChannel() || (format != QLatin1String("jpeg") && format != QLatin1String("jpg") &&
                                   format != QLatin1String("bmp")))
    return still;
  const QImage straight = still.convertToFormat(QImage::Format_ARGB32);
  int left = straight.width(), top = straight.height(), right = -1, bottom = -1;
  for (int y = 0; y < straight.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
    for (int x = 0; x < straight.width(); ++x) {
      if (qAlpha(row[x]) != 255) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // Nothing opaque at all: the whole picture, over white.
  const QRect body = right < 0 ? straight.rect() : QRect(QPoint(left, top), QPoint(right, bottom));
  QImage flat(body.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  QPainter painter(&flat);
  painter.drawImage(QPoint(0, 0), straight, body);
  painter.end();
  return flat;
}

std::optional<QString> ScreenshotImageHelpers::convertToWebPViaPNGBridge(const QImage& image, const QString& destination,
                                                                         const QString& label) {
  const QString suffix = suffixFor(label);
  if (!locateCwebpExecutable()) {
    qlog(QStringLiteral("❌ WebP encoding unavailable on this system") + suffix);
    return std::nullopt;
  }
  QString problem;
  const std::optional<EncoderBridgeImage> bridge = EncoderBridgeImage::write(image, &problem);
  if (!bridge) {
    qlog(QStringLiteral("❌ Failed to write PNG bridge for WebP encode") + suffix + QStringLiteral(": ") + problem);
    return std::nullopt;
  }
  WebPCLIError error;
  const std::optional<QString> written = encodeWebPWithCwebp(bridge->input(), destination, 100, &error);
  if (!written) {
    qlog(QStringLiteral("❌ Failed to encode screenshot") + suffix + QStringLiteral(" as WebP: ") + error.description());
    return std::nullopt;
  }
  qlog(QStringLiteral("✅ Image saved successfully as WebP") + suffix);
  return written;
}

std::optional<QString> ScreenshotImageHelpers::convertToAVIFViaPNGBridge(const QImage& image, const QString& destination,
                                                                         const QString& label) {
  const QString suffix = suffixFor(label);
  QString problem;
  const std::optional<EncoderBridgeImage> bridge = EncoderBridgeImage::write(image, &problem);
  if (!bridge) {
    qlog(QStringLiteral("❌ Failed to write PNG bridge for AVIF encode") + suffix + QStringLiteral(": ") + problem);
    return std::nullopt;
  }
  AVIFCLIError error;
  const std::optional<QString> result = encodeAVIFWithAvifenc(bridge->input(), destination, 90, &error);
  if (!result) {
    qlog(QStringLiteral("❌ Failed to encode screenshot") + suffix + QStringLiteral(" as AVIF: ") + error.description());
    SubsystemDiagnosticsBuffer::screenshot().append(SubsystemDiagnosticsBuffer::Level::error, QStringLiteral("avif"),
                                                    QStringLiteral("avifenc encode failed"), error.description());
  } else {
    qlog(QStringLiteral("✅ Image saved successfully as AVIF") + suffix);
  }
  return result;
}

bool ScreenshotImageHelpers::isUsableScreenshotFile(const QString& path) { return readUsableScreenshot(path).has_value(); }

std::optional<QImage> ScreenshotImageHelpers::readUsableScreenshot(const QString& path) {
  if (!QFileInfo(path).isFile()) return std::nullopt;
  QImageReader reader(path);
  reader.setDecideFormatFromContent(true);
  QImage image = reader.read();
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return std::nullopt;
  return image;
}

std::optional<QImage> ScreenshotImageHelpers::captureWindowImage(quint32 windowID, bool includeShadow) {
  qlog(QStringLiteral("🎯 Capturing window ") + QString::number(windowID) + QStringLiteral(" with includeShadow: ") +
       (includeShadow ? QStringLiteral("true") : QStringLiteral("false")));
  std::optional<QImage> image = captureWindowPreviewImage(windowID);
  if (!image) qlog(QStringLiteral("❌ All capture paths failed for window ") + QString::number(windowID));
  return image;
}

std::optional<QImage> ScreenshotImageHelpers::largestBitmapCGImage(const PlatformImage& image) {
  const QImage* chosen = nullptr;
  for (const QImage& representation : image.representations) {
    if (representation.isNull()) continue;
    if (!chosen || qint64(representation.width()) * representation.height() >
                       qint64(chosen->width()) * chosen->height())
      chosen = &representation;
  }
  if (chosen) return *chosen;
  if (image.draw) {
    const QImage drawn = image.draw(image.size);
    if (!drawn.isNull()) return drawn;
  }
  if (!image.tiffData.isEmpty()) {
    QBuffer buffer;
    buffer.setData(image.tiffData);
    QImageReader reader(&buffer, "tiff");
    const QImage decoded = reader.read();
    if (!decoded.isNull()) return decoded;
  }
  return std::nullopt;
}
