#include "web/capture/fullpage/stitch/web_capture_pixel_reader.h"

std::optional<WebCapturePixelReader> WebCapturePixelReader::make(const QImage& image) {
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return std::nullopt;
  switch (image.format()) {
    case QImage::Format_RGBA8888_Premultiplied:
    case QImage::Format_RGBX8888:
      return WebCapturePixelReader(image, 0);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGB32:
      return WebCapturePixelReader(image, 2);
#endif
    default:
      break;
  }
  QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  if (rgba.isNull()) return std::nullopt;
  return WebCapturePixelReader(std::move(rgba), 0);
}
