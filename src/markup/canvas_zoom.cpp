#include "markup/canvas_zoom.h"

#include <algorithm>
#include <cmath>

namespace CanvasZoom {

double clamp(double value, double lower, double upper) { return std::min(upper, std::max(value, lower)); }

QPointF zoomedOffset(QPointF offset, QPointF focal, double oldScale, double newScale) {
  if (!(oldScale > 0)) return offset;
  const double r = newScale / oldScale;
  return {r * offset.x() + (1 - r) * focal.x(), r * offset.y() + (1 - r) * focal.y()};
}

namespace {
double clampedAxis(double offset, double content, double viewport) {
  if (content <= viewport) return (viewport - content) / 2;
  return std::clamp(offset, viewport - content, 0.0);
}
}  // namespace

QPointF clampedOffset(QPointF offset, QSizeF content, QSizeF viewport) {
  return {clampedAxis(offset.x(), content.width(), viewport.width()),
          clampedAxis(offset.y(), content.height(), viewport.height())};
}

}  // namespace CanvasZoom

namespace ScrollZoomBehavior {

std::optional<double> zoomFactor(double deltaX, double deltaY, bool hasPreciseDeltas) {
  if (!(std::abs(deltaY) >= 0.5 && std::abs(deltaY) >= 1.5 * std::abs(deltaX))) return std::nullopt;
  const double d = std::clamp(deltaY, -24.0, 24.0);
  const double k = hasPreciseDeltas ? 0.012 : 0.045;
  return std::exp(k * d);
}

}  // namespace ScrollZoomBehavior

namespace CanvasScrollGesture {

Action action(double deltaX, double deltaY, bool commandHeld, bool isMomentum, bool hasPreciseDeltas) {
  if (!commandHeld) return Action::pan(deltaX, deltaY);
  if (isMomentum) return Action::ignore();
  const std::optional<double> factor = ScrollZoomBehavior::zoomFactor(deltaX, deltaY, hasPreciseDeltas);
  return factor ? Action::zoom(*factor) : Action::ignore();
}

}  // namespace CanvasScrollGesture
