#include "markup/annotation_canvas_geometry.h"

#include "markup/counter_object.h"
#include "markup/freehand_object.h"
#include "markup/path_editable_annotation.h"
#include "markup/pixelate_object.h"
#include "markup/rectangle_object.h"
#include "markup/ellipse_object.h"
#include "markup/text_object.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace AnnotationCanvasGeometry {

namespace canvas_geometry_detail {

qreal pointDistance(QPointF a, QPointF b) { return QLineF(a, b).length(); }

QPointF midpoint(QPointF a, QPointF b) { return (a + b) / 2; }

}  // namespace canvas_geometry_detail

using namespace canvas_geometry_detail;

qreal clampedZoom(qreal zoomScale) { return std::max<qreal>(zoomScale, 0.1); }

qreal handleTolerance(qreal zoomScale) {
  if (zoomScale <= 0.1) return 100;
  return std::max<qreal>(9, 10 / zoomScale);
}

bool isCorner(ResizeHandle handle) {
  return handle == ResizeHandle::topLeft || handle == ResizeHandle::topRight || handle == ResizeHandle::bottomLeft ||
         handle == ResizeHandle::bottomRight;
}

QPointF counterTipHandle(const CounterObject& counter, qreal zoomScale) {
  if (counter.tip) return *counter.tip;
  const qreal z = clampedZoom(zoomScale);
  return {counter.center.x(), counter.center.y() - (counter.radius + 6 + 4 / z)};
}

std::optional<ResizeHandle> resizeHandle(QPointF point, const AnnotationObject& object, qreal zoomScale) {
  const qreal t = handleTolerance(zoomScale);
  const auto hit = [&](QPointF candidate) { return pointDistance(candidate, point) <= t; };
  if (const auto* counter = dynamic_cast<const CounterObject*>(&object)) {
    if (hit(counterTipHandle(*counter, zoomScale))) return ResizeHandle::counterTip;
  } else if (const auto* path = dynamic_cast<const PathEditableAnnotation*>(&object)) {
    if (hit(path->start)) return ResizeHandle::pathStart;
    if (hit(path->end)) return ResizeHandle::pathEnd;
    if (hit(path->controlPoint.value_or(midpoint(path->start, path->end)))) return ResizeHandle::pathControl;
    return std::nullopt;
  }
  if (dynamic_cast<const PixelateObject*>(&object)) {
    // A redaction box is grabbed only from inside its own rectangle: boxes are laid over
    // consecutive lines of text a few pixels apart, and a press just outside the last one
    // starts the next box instead of shrinking the last off what it hides.
    // Only the drawn handle grabs, not the wider zone other marks have: a press elsewhere inside
    // its edge starts a new box.
    const QRectF r = object.bounds().normalized();
    if (!r.contains(point)) return std::nullopt;
    const qreal drawn = kHandleRadiusPoints / clampedZoom(zoomScale);
    const auto onHandle = [&](QPointF corner) { return pointDistance(corner, point) <= drawn; };
    if (onHandle(r.topLeft())) return ResizeHandle::topLeft;
    if (onHandle(r.topRight())) return ResizeHandle::topRight;
    if (onHandle(r.bottomLeft())) return ResizeHandle::bottomLeft;
    if (onHandle(r.bottomRight())) return ResizeHandle::bottomRight;
    return std::nullopt;
  }
  const qreal pad = 6 / clampedZoom(zoomScale);
  const QRectF r = object.bounds().adjusted(-pad, -pad, pad, pad);
  if (hit(r.topLeft())) return ResizeHandle::topLeft;
  if (hit(r.topRight())) return ResizeHandle::topRight;
  if (hit(r.bottomLeft())) return ResizeHandle::bottomLeft;
  if (hit(r.bottomRight())) return ResizeHandle::bottomRight;
  return std::nullopt;
}

QRectF counterButtonRect(const CounterObject& counter, CounterControl control, qreal zoomScale) {
  const qreal z = clampedZoom(zoomScale);
  if (control == CounterControl::remove) {
    const qreal pad = 6 / z;
    const QRectF o = counter.bounds().adjusted(-pad, -pad, pad, pad);
    return {o.right() + 5 / z, o.top() - 11 / z, 22 / z, 22 / z};
  }
  const qreal g = 4 / z;
  const qreal s = 20 / z;
  const qreal top = counter.center.y() + counter.radius + 8 / z;
  const qreal left = control == CounterControl::decrement ? counter.center.x() - g / 2 - s : counter.center.x() + g / 2;
  return {left, top, s, s};
}

std::optional<CounterControl> counterControl(QPointF point, const CounterObject& counter, qreal zoomScale) {
  for (CounterControl control : {CounterControl::remove, CounterControl::decrement, CounterControl::increment})
    if (counterButtonRect(counter, control, zoomScale).contains(point)) return control;
  return std::nullopt;
}

QRectF cornerRect(ResizeHandle handle, const QRectF& b, QPointF d) {
  const qreal dx = d.x(), dy = d.y();
  switch (handle) {
    case ResizeHandle::topLeft: return {b.x() + dx, b.y() + dy, b.width() - dx, b.height() - dy};
    case ResizeHandle::topRight: return {b.x(), b.y() + dy, b.width() + dx, b.height() - dy};
    case ResizeHandle::bottomLeft: return {b.x() + dx, b.y(), b.width() - dx, b.height() + dy};
    case ResizeHandle::bottomRight: return {b.x(), b.y(), b.width() + dx, b.height() + dy};
    default: return b;
  }
}

TextBox textBoxRule(ResizeHandle handle, const QRectF& b, QPointF d, qreal fontSize) {
  const QRectF r = cornerRect(handle, b, d);
  const qreal minWidth = 60;
  const qreal minHeight = std::max<qreal>(fontSize + 12, 28);
  qreal x, width, y, height;
  if (handle == ResizeHandle::topRight || handle == ResizeHandle::bottomRight) {
    x = r.x();
    width = std::max(std::abs(r.width()), minWidth);
  } else {
    x = std::min(r.x(), b.right() - minWidth);
    width = b.right() - x;
  }
  if (handle == ResizeHandle::bottomLeft || handle == ResizeHandle::bottomRight) {
    y = r.y();
    height = std::max(std::abs(r.height()), minHeight);
  } else {
    y = std::min(r.y(), b.bottom() - minHeight);
    height = b.bottom() - y;
  }
  return {{x, y}, {width, height}};
}

ResizeOrigin resizeOrigin(const AnnotationObject& object) {
  ResizeOrigin origin;
  origin.bounds = object.bounds();
  if (const auto* freehand = dynamic_cast<const FreehandObject*>(&object)) origin.freehandPoints = freehand->points();
  if (const auto* path = dynamic_cast<const PathEditableAnnotation*>(&object)) {
    origin.endpoints = std::make_pair(path->start, path->end);
    origin.lineControlPoint = path->controlPoint.value_or(midpoint(path->start, path->end));
  }
  if (const auto* text = dynamic_cast<const TextObject*>(&object)) origin.textFontSize = text->fontSize;
  return origin;
}

void resizeObject(AnnotationObject& object, ResizeHandle handle, const ResizeOrigin& origin, QPointF from, QPointF to) {
  const QRectF& b = origin.bounds;
  const QPointF d = to - from;
  if (auto* counter = dynamic_cast<CounterObject*>(&object)) {
    if (handle == ResizeHandle::counterTip) {
      if (pointDistance(to, counter->center) >= counter->radius + 6)
        counter->tip = to;
      else
        counter->tip.reset();
    }
    return;  // corner drags of a counter change nothing
  }
  if (auto* path = dynamic_cast<PathEditableAnnotation*>(&object)) {
    if (!origin.endpoints) return;
    const auto [start0, end0] = *origin.endpoints;
    if (handle == ResizeHandle::pathStart) path->start = start0 + d;
    if (handle == ResizeHandle::pathEnd) path->end = end0 + d;
    if (handle == ResizeHandle::pathControl)
      path->controlPoint = origin.lineControlPoint.value_or(midpoint(start0, end0)) + d;
    return;
  }
  if (!isCorner(handle)) return;
  QRectF n = cornerRect(handle, b, d);
  if (std::abs(n.width()) < 10) n.setWidth(10);
  if (std::abs(n.height()) < 10) n.setHeight(10);
  if (auto* rectangle = dynamic_cast<RectangleObject*>(&object)) {
    rectangle->rect = n;
  } else if (auto* ellipse = dynamic_cast<EllipseObject*>(&object)) {
    ellipse->rect = n;
  } else if (auto* pixelate = dynamic_cast<PixelateObject*>(&object)) {
    // A dragged corner stops short of the opposite edges: a box never folds over or shrinks to a
    // sliver that uncovers what it hid.
    const QRectF o = b.normalized();
    QRectF kept = o;
    const bool left = handle == ResizeHandle::topLeft || handle == ResizeHandle::bottomLeft;
    const bool top = handle == ResizeHandle::topLeft || handle == ResizeHandle::topRight;
    if (left) kept.setLeft(std::min(o.left() + d.x(), o.right() - kMinimumRedactionSize));
    else kept.setRight(std::max(o.right() + d.x(), o.left() + kMinimumRedactionSize));
    if (top) kept.setTop(std::min(o.top() + d.y(), o.bottom() - kMinimumRedactionSize));
    else kept.setBottom(std::max(o.bottom() + d.y(), o.top() + kMinimumRedactionSize));
    pixelate->rect = kept;
  } else if (auto* freehand = dynamic_cast<FreehandObject*>(&object)) {
    if (!origin.freehandPoints || b.width() <= 0 || b.height() <= 0) return;
    const qreal sx = std::abs(n.width()) / b.width();
    const qreal sy = std::abs(n.height()) / b.height();
    QList<QPointF> points = freehand->points();
    const qsizetype count = std::min(origin.freehandPoints->size(), points.size());
    for (qsizetype i = 0; i < count; ++i) {
      const QPointF p0 = origin.freehandPoints->at(i);
      points[i] = {n.x() + (p0.x() - b.x()) * sx, n.y() + (p0.y() - b.y()) * sy};
    }
    freehand->setPoints(points);
  } else if (auto* text = dynamic_cast<TextObject*>(&object)) {
    if (text->boxSize) {
      const TextBox box = textBoxRule(handle, b, d, text->fontSize);
      text->origin = box.origin;
      text->boxSize = box.size;
    } else if (origin.textFontSize) {
      const qreal f0 = *origin.textFontSize;
      qreal f;
      if (b.width() > 0 && b.height() > 0) {
        const QRectF r = cornerRect(handle, b, d);
        const qreal sx = std::max<qreal>(std::abs(r.width()), 10) / b.width();
        const qreal sy = std::max<qreal>(std::abs(r.height()), 10) / b.height();
        f = std::max<qreal>(f0 * std::max(sx, sy), 6);
      } else {
        f = std::max<qreal>(f0, 6);
      }
      text->fontSize = f;
      const QSizeF size = text->bounds().size();
      const qreal w = size.width(), h = size.height();
      switch (handle) {
        case ResizeHandle::topLeft: text->origin = {b.right() - w, b.bottom() - h}; break;
        case ResizeHandle::topRight: text->origin = {b.left(), b.bottom() - h}; break;
        case ResizeHandle::bottomLeft: text->origin = {b.right() - w, b.top()}; break;
        default: text->origin = {b.left(), b.top()}; break;
      }
    }
  }
}

int nextCounterNumber(const QList<AnnotationObjectPtr>& objects) {
  int highest = 0;
  for (const auto& object : objects)
    if (const auto* counter = dynamic_cast<const CounterObject*>(object.get())) highest = std::max(highest, counter->number);
  return highest + 1;
}

}  // namespace AnnotationCanvasGeometry
