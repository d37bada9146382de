#pragma once

#include "markup/annotation_object.h"

#include <optional>

class QPen;

// Lines and arrows: a segment from `start` to `end`, or a quadratic curve through
// `controlPoint`. The canvas edits the three points directly.
class PathEditableAnnotation : public AnnotationObject {
 public:
  QPointF start;
  QPointF end;
  std::optional<QPointF> controlPoint;

  bool hitTest(QPointF point, qreal tolerance) const override;
  void translate(qreal dx, qreal dy) override;

  // Distance from p to the segment, or to 32 chords of the curve.
  qreal curveDistance(QPointF p) const;

 protected:
  PathEditableAnnotation(QPointF start, QPointF end, const MarkupStrokeStyle& style)
      : AnnotationObject(style), start(start), end(end) {}
  PathEditableAnnotation(const PathEditableAnnotation&) = default;

  // The box of start, end and the control point, grown by pad.
  QRectF paddedBounds(qreal pad) const;
  // Colour, width, round cap and the style's pattern; the caller sets the opacity.
  QPen shaftPen() const;
  QPainterPath shaftPath() const;
};
