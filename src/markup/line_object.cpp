#include "markup/line_object.h"

#include <QPainter>

#include <algorithm>

QRectF LineObject::bounds() const { return paddedBounds(std::max<qreal>(1, style().lineWidth)); }

void LineObject::draw(QPainter& painter) const {
  painter.save();
  painter.setOpacity(painter.opacity() * style().opacity);
  painter.setPen(shaftPen());
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(shaftPath());
  painter.restore();
}

AnnotationObjectPtr LineObject::duplicate() const { return AnnotationObjectPtr(new LineObject(*this)); }
