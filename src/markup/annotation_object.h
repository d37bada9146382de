#pragma once

#include "markup/markup_stroke_style.h"
#include "markup/object_id.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <memory>

class QPainter;
class AnnotationObject;

// Objects are shared by reference (the document, undo snapshots, the clipboard and the canvas)
// and compared by identity.
using AnnotationObjectPtr = std::shared_ptr<AnnotationObject>;

// One mark laid over the image. All geometry is in image units of the source image, origin
// top-left, y downward. Rectangles may carry a negative size after a resize turned inside out;
// every object reads their edges through QRectF::normalized().
class AnnotationObject {
 public:
  explicit AnnotationObject(const MarkupStrokeStyle& style) : m_style(style) {}
  virtual ~AnnotationObject() = default;

  const ObjectID& id() const { return m_id; }
  const MarkupStrokeStyle& style() const { return m_style; }
  // Changes one field in place.
  MarkupStrokeStyle& style() { return m_style; }
  void setStyle(const MarkupStrokeStyle& style) { m_style = style; }

  virtual QRectF bounds() const = 0;
  virtual bool hitTest(QPointF point, qreal tolerance) const = 0;
  // Draws into a painter whose user space is image units.
  virtual void draw(QPainter& painter) const = 0;
  virtual void translate(qreal dx, qreal dy) = 0;
  // Same kind, every field copied, a fresh id.
  virtual AnnotationObjectPtr duplicate() const = 0;

 protected:
  AnnotationObject(const AnnotationObject& other) : m_id(), m_style(other.m_style) {}
  AnnotationObject& operator=(const AnnotationObject&) = delete;

 private:
  ObjectID m_id;
  MarkupStrokeStyle m_style;
};

// The distance the line, arrow and counter hit tests share.
qreal distanceToSegment(QPointF p, QPointF a, QPointF b);

namespace BezierSmoothing {
// A Catmull-Rom curve through every point (see regionOutlinePath).
QPainterPath smoothedPath(const QList<QPointF>& points);
}  // namespace BezierSmoothing
