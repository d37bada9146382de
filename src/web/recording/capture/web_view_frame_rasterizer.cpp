#include "web/recording/capture/web_view_frame_rasterizer.h"

#include <QPainter>
#include <QRectF>
#include <cmath>
#include <cstring>

namespace WebViewFrameRasterizer {

double captureScale(std::optional<double> windowScale, std::optional<double> screenScale) {
  if (windowScale && *windowScale > 0) return *windowScale;
  if (screenScale && *screenScale > 0) return *screenScale;
  return 2.0;
}

static int webFrameEvenSide(double points, double scale) {
  const double pixels = std::round(points * scale);  // halves away from zero
  if (!std::isfinite(pixels) || pixels > 1 << 20 || pixels < -(1 << 20)) return 0;
  int side = int(pixels);
  side -= side % 2;
  return side < 3 ? 2 : side;
}

QSize capturePixelSize(const QSizeF& bounds, double scale) {
  if (!std::isfinite(bounds.width()) || !std::isfinite(bounds.height()) || !std::isfinite(scale)) return QSize(0, 0);
  return QSize(webFrameEvenSide(bounds.width(), scale), webFrameEvenSide(bounds.height(), scale));
}

QImage frameImage(const PixelBuffer& buffer) {
  return QImage(buffer.data(), buffer.width(), buffer.height(), buffer.bytesPerRow(), QImage::Format_ARGB32_Premultiplied);
}

PixelBuffer makeZeroedFrame(int width, int height, PixelBufferPool* pool) {
  if (width < 1 || height < 1) return {};
  PixelBuffer buffer;
  if (pool && pool->width() == width && pool->height() == height) buffer = pool->create();
  else buffer = PixelBuffer::make(width, height, PixelBuffer::Format::bgra);
  if (buffer.isNull()) return {};
  std::memset(buffer.data(), 0, size_t(buffer.bytesPerRow()) * size_t(height));
  return buffer;
}

PixelBuffer renderCapturedImage(const QImage& image, bool hasError, int width, int height, PixelBufferPool* pool) {
  if (hasError || image.isNull()) return {};
  if (width < 1 || height < 1) return {};
  PixelBuffer buffer = makeZeroedFrame(width, height, pool);
  if (buffer.isNull()) return {};
  QImage target = frameImage(buffer);
  QPainter painter(&target);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  // The whole image in its own pixels, whatever its device pixel ratio, fills the frame.
  painter.drawImage(QRectF(0, 0, width, height), image, QRectF(0, 0, image.width(), image.height()));
  painter.end();
  return buffer;
}

}  // namespace WebViewFrameRasterizer
