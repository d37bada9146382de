#pragma once

#include "markup/annotation_object.h"

#include <optional>

// A numbered disc, with a pointer to `tip` once the tip lies clear of the disc.
class CounterObject : public AnnotationObject {
 public:
  static constexpr qreal tipGap = 6;

  CounterObject(QPointF center, std::optional<QPointF> tip, int number, qreal radius, const MarkupStrokeStyle& style)
      : AnnotationObject(style), center(center), tip(tip), radius(radius), number(number) {}

  QPointF center;
  std::optional<QPointF> tip;
  qreal radius;
  int number;

  bool hasVisibleTip() const;
  qreal pointerWidth() const;
  qreal pointerHeadLength() const;
  // Size of the label's font: 1.1 r below 10, 0.85 r from 10 on.
  qreal labelFontSize() const;

  QRectF bounds() const override;
  bool hitTest(QPointF point, qreal tolerance) const override;
  // Ignores the style's opacity and pattern.
  void draw(QPainter& painter) const override;
  void translate(qreal dx, qreal dy) override;
  AnnotationObjectPtr duplicate() const override;

 protected:
  CounterObject(const CounterObject&) = default;
};
