#include "markup/freehand_object.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>

void FreehandObject::setPoints(const QList<QPointF>& points) {
  m_points = points;
  m_cachedPath.reset();
  m_cachedStroke.reset();
}

void FreehandObject::append(QPointF point) {
  m_points.append(point);
  m_cachedPath.reset();
  m_cachedStroke.reset();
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
  // The stroke's outline is made once per shape and width, and filled at every draw: a curve of
  // hundreds of points is drawn in every frame of a drag and in every export.
  const qreal width = style().lineWidth;
  if (!m_cachedStroke || m_cachedStroke->first != width) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath outline = stroker.createStroke(smoothedPath());
    outline.setFillRule(Qt::WindingFill);
    m_cachedStroke = std::make_pair(width, outline);
  }
  painter.save();
  painter.setOpacity(painter.opacity() * style().opacity);
  painter.fillPath(m_cachedStroke->second, style().color.color());
  painter.restore();
}

void FreehandObject::translate(qreal dx, qreal dy) {
  for (QPointF& point : m_points) point += QPointF(dx, dy);
  if (m_cachedPath) m_cachedPath->translate(dx, dy);
  if (m_cachedStroke) m_cachedStroke->second.translate(dx, dy);
}

AnnotationObjectPtr FreehandObject::duplicate() const { return AnnotationObjectPtr(new FreehandObject(*this)); }
