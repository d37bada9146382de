#include "recording/overlays/resizable_overlay_geometry.h"

#include <algorithm>

namespace ResizableOverlayGeometry {

QSizeF clampedSize(double width, double height) {
  return {std::clamp(width, kMinimumSize.width(), kMaximumSize.width()),
          std::clamp(height, kMinimumSize.height(), kMaximumSize.height())};
}

QSizeF clampedSize(const QSizeF& size) { return clampedSize(size.width(), size.height()); }

std::optional<Edge> edgeAt(const QPointF& p, const QSizeF& bounds) {
  const double w = bounds.width(), h = bounds.height();
  if (p.x() >= 0 && p.x() <= kEdgeSize) return Edge::left;
  if (p.x() >= w - kEdgeSize && p.x() <= w) return Edge::right;
  if (p.y() >= h - kEdgeSize && p.y() <= h) return Edge::bottom;
  if (p.y() >= 0 && p.y() <= kEdgeSize) return Edge::top;
  return std::nullopt;
}

namespace {

// The vertical part of a drag: the bottom edge moves with the pointer (top stays), or the top
// edge does (bottom stays).
void applyVerticalRule(Edge edge, const QRectF& start, double dy, QRectF& frame) {
  if (edge == Edge::bottom) {
    const double height = std::clamp(start.height() + dy, kMinimumSize.height(), kMaximumSize.height());
    frame.setY(start.y());
    frame.setHeight(height);
  } else {
    const double height = std::clamp(start.height() - dy, kMinimumSize.height(), kMaximumSize.height());
    frame.setY(start.y() + start.height() - height);
    frame.setHeight(height);
  }
}

}  // namespace

QRectF resizedFrame(Edge edge, const QRectF& start, const QPointF& delta, const QPointF& pointerInView,
                    double viewHeight) {
  QRectF frame = start;
  switch (edge) {
    case Edge::left:
    case Edge::right: {
      const double width = std::clamp(edge == Edge::left ? start.width() - delta.x() : start.width() + delta.x(),
                                      kMinimumSize.width(), kMaximumSize.width());
      frame.setX(edge == Edge::left ? start.x() + start.width() - width : start.x());
      frame.setWidth(width);
      if (pointerInView.y() > viewHeight - kEdgeSize) applyVerticalRule(Edge::bottom, start, delta.y(), frame);
      else if (pointerInView.y() < kEdgeSize) applyVerticalRule(Edge::top, start, delta.y(), frame);
      break;
    }
    case Edge::top:
    case Edge::bottom:
      applyVerticalRule(edge, start, delta.y(), frame);
      break;
  }
  return frame;
}

}  // namespace ResizableOverlayGeometry
