#pragma once

#include "markup/annotation_object.h"

// The ellipse inscribed in `rect`.
class EllipseObject : public AnnotationObject {
 public:
  EllipseObject(const QRectF& rect, const MarkupStrokeStyle& style) : AnnotationObject(style), rect(rect) {}

  QRectF rect;

  QRectF bounds() const override;
  bool hitTest(QPointF point, qreal tolerance) const override;
  void draw(QPainter& painter) const override;
  void translate(qreal dx, qreal dy) override;
  AnnotationObjectPtr duplicate() const override;

 protected:
  EllipseObject(const EllipseObject&) = default;
};
