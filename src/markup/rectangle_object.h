#pragma once

#include "markup/annotation_object.h"

class RectangleObject : public AnnotationObject {
 public:
  RectangleObject(const QRectF& rect, const MarkupStrokeStyle& style) : AnnotationObject(style), rect(rect) {}

  QRectF rect;
  qreal cornerRadius = 0;

  QRectF bounds() const override;
  bool hitTest(QPointF point, qreal tolerance) const override;
  void draw(QPainter& painter) const override;
  void translate(qreal dx, qreal dy) override;
  AnnotationObjectPtr duplicate() const override;

 protected:
  RectangleObject(const RectangleObject&) = default;
};
