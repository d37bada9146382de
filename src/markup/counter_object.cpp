#include "markup/counter_object.h"

#include "markup/markup_text_layout.h"

#include <QLineF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

bool CounterObject::hasVisibleTip() const { return tip && QLineF(center, *tip).length() >= radius + tipGap; }

qreal CounterObject::pointerWidth() const { return std::max<qreal>(2, std::min(0.28 * radius, style().lineWidth)); }

qreal CounterObject::pointerHeadLength() const {
  if (std::min(0.28 * radius, style().lineWidth) < 2) return 10;
  return std::max<qreal>(10, 3 * pointerWidth());
}

qreal CounterObject::labelFontSize() const { return number < 10 ? radius * 1.1 : radius * 0.85; }

QRectF CounterObject::bounds() const {
  const QRectF disc(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
  if (!hasVisibleTip()) return disc;
  const qreal h = pointerHeadLength();
  return disc.united(QRectF(tip->x() - h, tip->y() - h, 2 * h, 2 * h));
}

bool CounterObject::hitTest(QPointF point, qreal tolerance) const {
  if (QLineF(center, point).length() <= tolerance + radius) return true;
  return hasVisibleTip() && distanceToSegment(point, center, *tip) <= tolerance + pointerWidth() / 2;
}

void CounterObject::draw(QPainter& painter) const {
  const QColor color = style().color.color();
  painter.save();
  if (hasVisibleTip()) {
    QPen pen(color, pointerWidth(), Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal angle = std::atan2(tip->y() - center.y(), tip->x() - center.x());
    const qreal h = pointerHeadLength();
    QPainterPath pointer(center);
    pointer.lineTo(*tip);
    pointer.moveTo(*tip);
    pointer.lineTo(*tip - h * QPointF(std::cos(angle - M_PI / 6), std::sin(angle - M_PI / 6)));
    pointer.moveTo(*tip);
    pointer.lineTo(*tip - h * QPointF(std::cos(angle + M_PI / 6), std::sin(angle + M_PI / 6)));
    painter.drawPath(pointer);
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawEllipse(center, radius, radius);
  painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.25f), 1.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(center, radius, radius);
  painter.restore();

  const QString label = QString::number(number);
  const QFont font = MarkupTextLayout::systemFont(labelFontSize(), QFont::Bold);
  const QSizeF size = MarkupTextLayout::measure(label, font);
  painter.save();
  painter.setPen(Qt::white);
  MarkupTextLayout::draw(painter, label, font, center - QPointF(size.width() / 2, size.height() / 2));
  painter.restore();
}

void CounterObject::translate(qreal dx, qreal dy) {
  center += QPointF(dx, dy);
  if (tip) *tip += QPointF(dx, dy);
}

AnnotationObjectPtr CounterObject::duplicate() const { return AnnotationObjectPtr(new CounterObject(*this)); }
