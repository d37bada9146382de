#include "markup/path_editable_annotation.h"

#include <QLineF>
#include <QPen>

#include <algorithm>
#include <limits>

bool PathEditableAnnotation::hitTest(QPointF point, qreal tolerance) const {
  // A dot (start on end) is only as large as the tolerance: half its width would make it
  // swallow clicks meant for neighbours.
  if (!controlPoint && start == end) return QLineF(start, point).length() <= tolerance;
  return curveDistance(point) <= tolerance + style().lineWidth / 2;
}

void PathEditableAnnotation::translate(qreal dx, qreal dy) {
  const QPointF offset(dx, dy);
  start += offset;
  end += offset;
  if (controlPoint) *controlPoint += offset;
}

qreal PathEditableAnnotation::curveDistance(QPointF p) const {
  if (!controlPoint) return distanceToSegment(p, start, end);
  const QPointF c = *controlPoint;
  constexpr int kChords = 32;
  qreal best = std::numeric_limits<qreal>::infinity();
  QPointF previous = start;
  for (int i = 1; i <= kChords; ++i) {
    const qreal s = qreal(i) / kChords;
    const QPointF next = (1 - s) * (1 - s) * start + 2 * (1 - s) * s * c + s * s * end;
    best = std::min(best, distanceToSegment(p, previous, next));
    previous = next;
  }
  return best;
}

QRectF PathEditableAnnotation::paddedBounds(qreal pad) const {
  qreal minX = std::min(start.x(), end.x()), maxX = std::max(start.x(), end.x());
  qreal minY = std::min(start.y(), end.y()), maxY = std::max(start.y(), end.y());
  if (controlPoint) {
    minX = std::min(minX, controlPoint->x());
    maxX = std::max(maxX, controlPoint->x());
    minY = std::min(minY, controlPoint->y());
    maxY = std::max(maxY, controlPoint->y());
  }
  return QRectF(QPointF(minX - pad, minY - pad), QPointF(maxX + pad, maxY + pad));
}

QPen PathEditableAnnotation::shaftPen() const {
  QPen pen(style().color.color(), style().lineWidth, Qt::SolidLine, Qt::RoundCap);
  applyStrokePattern(pen, style().pattern, style().lineWidth);
  return pen;
}

QPainterPath PathEditableAnnotation::shaftPath() const {
  QPainterPath path(start);
  if (controlPoint) {
    path.quadTo(*controlPoint, end);
  } else {
    path.lineTo(end);
  }
  return path;
}
