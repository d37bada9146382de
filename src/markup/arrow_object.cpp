#include "markup/arrow_object.h"

#include <QLineF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

QRectF ArrowObject::bounds() const { return paddedBounds(std::max(headLength, 3 * style().lineWidth)); }

qreal ArrowObject::effectiveHeadLength() const { return std::max(headLength, 3 * style().lineWidth); }

std::pair<QPointF, QPointF> ArrowObject::barbPoints() const {
  qreal angle = 0;
  if (controlPoint && QLineF(*controlPoint, end).length() > 0) {
    angle = std::atan2(end.y() - controlPoint->y(), end.x() - controlPoint->x());
  } else {
    angle = std::atan2(end.y() - start.y(), end.x() - start.x());
  }
  const qreal length = effectiveHeadLength();
  const auto barb = [&](qreal a) { return end - length * QPointF(std::cos(a), std::sin(a)); };
  return {barb(angle - M_PI / 6), barb(angle + M_PI / 6)};
}

void ArrowObject::draw(QPainter& painter) const {
  painter.save();
  painter.setOpacity(painter.opacity() * style().opacity);
  QPen pen = shaftPen();
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(shaftPath());
  pen.setStyle(Qt::SolidLine);
  painter.setPen(pen);
  const auto [first, second] = barbPoints();
  QPainterPath head(end);
  head.lineTo(first);
  head.moveTo(end);
  head.lineTo(second);
  painter.drawPath(head);
  painter.restore();
}

AnnotationObjectPtr ArrowObject::duplicate() const { return AnnotationObjectPtr(new ArrowObject(*this)); }
