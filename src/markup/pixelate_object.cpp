#include "markup/pixelate_object.h"

#include "markup/redaction_effects.h"
#include "platform/foundation/log.h"

#include <QImage>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <atomic>

namespace {
std::atomic<bool> g_pixelateFallbackLogged{false};
}  // namespace

qreal PixelateObject::blurRadius() const { return std::max<qreal>(0.9 * blockSize, 4); }

QRectF PixelateObject::bounds() const { return rect.normalized(); }

bool PixelateObject::hitTest(QPointF point, qreal tolerance) const {
  return rect.normalized().adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(point);
}

void PixelateObject::draw(QPainter& painter) const {
  const QRectF area = rect.normalized();
  painter.save();
  if (mode == RedactionMode::solid) {
    painter.setOpacity(painter.opacity() * style().opacity);
    painter.fillRect(area, style().color.color());
  } else {
    painter.fillRect(area, QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.3f));
    QPainterPath grid;
    if (blockSize > 0) {
      for (qreal x = area.left(); x <= area.right(); x += blockSize) {
        grid.moveTo(x, area.top());
        grid.lineTo(x, area.bottom());
      }
      for (qreal y = area.top(); y <= area.bottom(); y += blockSize) {
        grid.moveTo(area.left(), y);
        grid.lineTo(area.right(), y);
      }
    }
    painter.strokePath(grid, QPen(QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.2f), 0.5));
  }
  painter.restore();
}

void PixelateObject::render(QPainter& painter, const QImage& source) const {
  const QRectF area = rect.normalized();
  if (!(area.width() > 0) || !(area.height() > 0)) return;
  if (mode == RedactionMode::solid) {
    draw(painter);
    return;
  }
  // Whole pixels, widened outward: a pixel the rectangle touches is hidden, never half-blended.
  const QRect pixels = area.toAlignedRect() & source.rect();
  if (pixels.isEmpty()) return;
  const QImage cutOut = source.copy(pixels);
  const QImage hidden = cutOut.isNull() ? QImage()
                        : mode == RedactionMode::pixelate ? RedactionEffects::mosaic(cutOut, blockSize)
                                                          : RedactionEffects::gaussianBlur(cutOut, blurRadius());
  painter.save();
  if (hidden.isNull()) {
    if (!g_pixelateFallbackLogged.exchange(true)) {
      qlog(QStringLiteral("⚠️ Markup: a redaction's %1 could not be made; covering it with its colour instead")
               .arg(mode == RedactionMode::pixelate ? QStringLiteral("mosaic") : QStringLiteral("blur")));
    }
    painter.setOpacity(1);
    painter.fillRect(pixels, style().color.color());
  } else {
    painter.setRenderHint(QPainter::SmoothPixmapTransform, mode == RedactionMode::blur);
    painter.setOpacity(1);
    painter.drawImage(pixels, hidden);
  }
  painter.restore();
}

void PixelateObject::translate(qreal dx, qreal dy) { rect.translate(dx, dy); }

AnnotationObjectPtr PixelateObject::duplicate() const { return AnnotationObjectPtr(new PixelateObject(*this)); }
