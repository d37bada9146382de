#include "markup/rectangle_object.h"

#include <QPainter>
#include <QPen>

QRectF RectangleObject::bounds() const { return rect.normalized(); }

bool RectangleObject::hitTest(QPointF point, qreal tolerance) const {
  const QRectF area = rect.normalized();
  if (style().filled) return area.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(point);
  // A band around the outline: inside the grown rectangle and outside the shrunk one.
  const qreal band = style().lineWidth / 2 + tolerance;
  if (!area.adjusted(-band, -band, band, band).contains(point)) return false;
  const QRectF inner = area.adjusted(band, band, -band, -band);
  return inner.width() <= 0 || inner.height() <= 0 || !inner.contains(point);
}

void RectangleObject::draw(QPainter& painter) const {
  painter.save();
  painter.setOpacity(painter.opacity() * style().opacity);
  QPainterPath path;
  if (cornerRadius > 0) {
    path.addRoundedRect(rect.normalized(), cornerRadius, cornerRadius);
  } else {
    path.addRect(rect.normalized());
  }
  if (style().filled) {
    path.setFillRule(Qt::WindingFill);
    painter.fillPath(path, style().color.color());
  } else {
    painter.strokePath(path, QPen(style().color.color(), style().lineWidth));
  }
  painter.restore();
}

void RectangleObject::translate(qreal dx, qreal dy) { rect.translate(dx, dy); }

AnnotationObjectPtr RectangleObject::duplicate() const { return AnnotationObjectPtr(new RectangleObject(*this)); }
