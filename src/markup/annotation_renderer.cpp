#include "markup/annotation_renderer.h"

#include "markup/pixelate_object.h"

#include <QPainter>

namespace AnnotationRenderer {

std::optional<QImage> render(const QImage& source, const QList<AnnotationObjectPtr>& objects,
                             const std::optional<QRectF>& cropRect) {
  if (source.isNull()) return std::nullopt;
  // One unit per source pixel whatever scale the image was tagged with.
  QImage upright = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (upright.isNull()) return std::nullopt;
  upright.setDevicePixelRatio(1);
  QImage bitmap = upright.copy();
  if (bitmap.isNull()) return std::nullopt;
  {
    QPainter painter(&bitmap);
    if (!painter.isActive()) return std::nullopt;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    for (const AnnotationObjectPtr& object : objects) {
      if (!object) continue;
      if (const auto* redaction = dynamic_cast<const PixelateObject*>(object.get())) {
        redaction->render(painter, upright, source.cacheKey());
      } else {
        object->draw(painter);
      }
    }
  }
  if (!cropRect) return bitmap;
  const QRectF area = cropRect->normalized() & QRectF(bitmap.rect());
  if (area.isEmpty()) return bitmap;
  const QRect pixels = area.toAlignedRect() & bitmap.rect();
  QImage cropped = bitmap.copy(pixels);
  if (cropped.isNull()) return bitmap;
  return cropped;
}

}  // namespace AnnotationRenderer
