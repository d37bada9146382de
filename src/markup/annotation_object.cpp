#include "markup/annotation_object.h"

#include "recording/overlays/region_outline_path.h"

qreal distanceToSegment(QPointF p, QPointF a, QPointF b) { return distanceFromPointToSegment(p, a, b); }

namespace BezierSmoothing {
QPainterPath smoothedPath(const QList<QPointF>& points) { return regionOutlinePath(points); }
}  // namespace BezierSmoothing
