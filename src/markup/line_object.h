#pragma once

#include "markup/path_editable_annotation.h"

class LineObject : public PathEditableAnnotation {
 public:
  LineObject(QPointF start, QPointF end, const MarkupStrokeStyle& style) : PathEditableAnnotation(start, end, style) {}

  QRectF bounds() const override;
  void draw(QPainter& painter) const override;
  AnnotationObjectPtr duplicate() const override;

 protected:
  LineObject(const LineObject&) = default;
};
