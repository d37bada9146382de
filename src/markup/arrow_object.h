#pragma once

#include "markup/path_editable_annotation.h"

#include <utility>

// A line with an open V head at `end`, 30 degrees each side, always solid.
class ArrowObject : public PathEditableAnnotation {
 public:
  ArrowObject(QPointF start, QPointF end, const MarkupStrokeStyle& style) : PathEditableAnnotation(start, end, style) {}

  qreal headLength = 15;

  QRectF bounds() const override;
  void draw(QPainter& painter) const override;
  AnnotationObjectPtr duplicate() const override;

  // The larger of headLength and 3 × the line width.
  qreal effectiveHeadLength() const;
  // The ends of the two barbs; the head follows the curve's last tangent.
  std::pair<QPointF, QPointF> barbPoints() const;

 protected:
  ArrowObject(const ArrowObject&) = default;
};
