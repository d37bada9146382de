#pragma once

#include "markup/annotation_tool.h"

#include <QPointF>

enum class AnnotationDragConstraintKind { square, angle, none };

// How a creation drag is constrained while Shift is held: boxes become squares, lines turn to
// the nearest multiple of 45 degrees.
namespace AnnotationDragConstraint {

AnnotationDragConstraintKind kind(AnnotationTool tool);
QPointF constrainedPoint(AnnotationTool tool, QPointF start, QPointF current);
QPointF squareConstrained(QPointF start, QPointF current);
QPointF angleConstrained(QPointF start, QPointF current);

}  // namespace AnnotationDragConstraint
