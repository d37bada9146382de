#include "markup/ellipse_object.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

QRectF EllipseObject::bounds() const { return rect.normalized(); }

bool EllipseObject::hitTest(QPointF point, qreal tolerance) const {
  const QRectF area = rect.normalized();
  const qreal a = area.width() / 2, b = area.height() / 2;
  if (!(a > 0) || !(b > 0)) return false;
  const QPointF centre = area.center();
  const qreal x = (point.x() - centre.x()) / a, y = (point.y() - centre.y()) / b;
  const qreal v = x * x + y * y;
  const qreal shorter = std::min(a, b);
  if (style().filled) return v <= 1 + tolerance / shorter;
  return std::abs(v - 1) <= (tolerance + style().lineWidth / 2) / shorter;
}

void EllipseObject::draw(QPainter& painter) const {
  painter.save();
  painter.setOpacity(painter.opacity() * style().opacity);
  if (style().filled) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(style().color.color());
  } else {
    painter.setPen(QPen(style().color.color(), style().lineWidth));
    painter.setBrush(Qt::NoBrush);
  }
  painter.drawEllipse(rect.normalized());
  painter.restore();
}

void EllipseObject::translate(qreal dx, qreal dy) { rect.translate(dx, dy); }

AnnotationObjectPtr EllipseObject::duplicate() const { return AnnotationObjectPtr(new EllipseObject(*this)); }
