#include "markup/annotation_drag_constraint.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace AnnotationDragConstraint {

AnnotationDragConstraintKind kind(AnnotationTool tool) {
  switch (tool) {
    case AnnotationTool::arrow:
    case AnnotationTool::line: return AnnotationDragConstraintKind::angle;
    case AnnotationTool::rectangle:
    case AnnotationTool::ellipse:
    case AnnotationTool::pixelate: return AnnotationDragConstraintKind::square;
    default: return AnnotationDragConstraintKind::none;
  }
}

QPointF constrainedPoint(AnnotationTool tool, QPointF start, QPointF current) {
  switch (kind(tool)) {
    case AnnotationDragConstraintKind::square: return squareConstrained(start, current);
    case AnnotationDragConstraintKind::angle: return angleConstrained(start, current);
    case AnnotationDragConstraintKind::none: break;
  }
  return current;
}

QPointF squareConstrained(QPointF start, QPointF current) {
  const QPointF d = current - start;
  const qreal m = std::max(std::abs(d.x()), std::abs(d.y()));
  return start + QPointF(d.x() < 0 ? -m : m, d.y() < 0 ? -m : m);
}

QPointF angleConstrained(QPointF start, QPointF current) {
  const QPointF d = current - start;
  const qreal length = std::hypot(d.x(), d.y());
  if (!(length > 0)) return current;
  const qreal step = M_PI / 4;
  const qreal angle = std::round(std::atan2(d.y(), d.x()) / step) * step;
  return start + length * QPointF(std::cos(angle), std::sin(angle));
}

}  // namespace AnnotationDragConstraint
