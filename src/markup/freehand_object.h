#pragma once

#include "markup/annotation_object.h"

#include <optional>

// A smoothed stroke through the points the pointer passed (also the highlighter's strokes). The
// smoothed path is made on first need and kept until the points change.
class FreehandObject : public AnnotationObject {
 public:
  FreehandObject(const QList<QPointF>& points, const MarkupStrokeStyle& style) : AnnotationObject(style), m_points(points) {}

  const QList<QPointF>& points() const { return m_points; }
  // Replaces the points and drops the cached path.
  void setPoints(const QList<QPointF>& points);
  void append(QPointF point);

  const QPainterPath& smoothedPath() const;

  QRectF bounds() const override;
  bool hitTest(QPointF point, qreal tolerance) const override;
  void draw(QPainter& painter) const override;
  void translate(qreal dx, qreal dy) override;
  AnnotationObjectPtr duplicate() const override;

 protected:
  FreehandObject(const FreehandObject& other) : AnnotationObject(other), m_points(other.m_points) {}

 private:
  QList<QPointF> m_points;
  mutable std::optional<QPainterPath> m_cachedPath;
  mutable std::optional<std::pair<qreal, QPainterPath>> m_cachedStroke;  // the outline at a width
};
