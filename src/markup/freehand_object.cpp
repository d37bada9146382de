#include "markup/freehand_object.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>

void FreehandObject::setPoints(const QList<QPointF>& points) {
  m_points = points;
  m_cachedPath.reset();
}

void FreehandObject::append(QPointF point) {
  m_points.append(point);
  m_cachedPath.reset();
}

const QPainterPath& FreehandObject::smoothedPath() const {
  if (!m_cachedPath) m_cachedPath = BezierSmoothing::smoothedPath(m_points);
  return *m_cachedPath;
}

QRectF FreehandObject::bounds() const {
  const qreal w = style().lineWidth;
  // The drawn curve's box, control points excluded.
  QRectF box = smoothedPath().boundingRect();
  if (m_points.size() == 1) box = QRectF(m_points.front(), QSizeF(0, 0));
  return box.adjusted(-w, -w, w, w);
}

bool FreehandObject::hitTest(QPointF point, qreal tolerance) const {
  QPainterPathStroker stroker;
  stroker.setWidth(2 * tolerance + style().lineWidth);
  stroker.setCapStyle(Qt::RoundCap);
  stroker.setJoinStyle(Qt::RoundJoin);
  QPainterPath outline = stroker.createStroke(smoothedPath());
  outline.setFillRule(Qt::WindingFill);
  return outline.contains(point);
}

void FreehandObject::draw(QPainter& painter) const {
  if (m_points.size() < 2) return;  // a lone point is a move without a line: nothing shows
  painter.save();
  painter.setOpacity(painter.opacity() * style().opacity);
  painter.setPen(QPen(style().color.color(), style().lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(smoothedPath());
  painter.restore();
}

void FreehandObject::translate(qreal dx, qreal dy) {
  for (QPointF& point : m_points) point += QPointF(dx, dy);
  m_cachedPath.reset();
}

AnnotationObjectPtr FreehandObject::duplicate() const { return AnnotationObjectPtr(new FreehandObject(*this)); }
