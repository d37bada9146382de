#pragma once

#include <QPointF>
#include <QSizeF>
#include <optional>

// How the markup canvas zooms and pans. An "offset" is where the content's top-left corner sits
// in the visible area (the negative of the scroll position; positive when smaller content is
// centred). A focal point is measured from the visible area's top-left corner, in points.
namespace CanvasZoom {

double clamp(double value, double lower, double upper);
// Keeps the content point under `focal` in place while the scale changes.
QPointF zoomedOffset(QPointF offset, QPointF focal, double oldScale, double newScale);
// Centres content not larger than the viewport; otherwise shows no empty space beside it.
QPointF clampedOffset(QPointF offset, QSizeF content, QSizeF viewport);

}  // namespace CanvasZoom

namespace ScrollZoomBehavior {

// Only a clearly vertical scroll zooms; a positive deltaY zooms in. Precise deltas are pixels
// (touchpads), others are wheel lines.
std::optional<double> zoomFactor(double deltaX, double deltaY, bool hasPreciseDeltas);

}  // namespace ScrollZoomBehavior

namespace CanvasScrollGesture {

struct Action {
  enum class Kind { zoom, pan, ignore };
  Kind kind = Kind::ignore;
  double factor = 1;
  double dx = 0;
  double dy = 0;

  static Action zoom(double factor) { return {Kind::zoom, factor, 0, 0}; }
  static Action pan(double dx, double dy) { return {Kind::pan, 1, dx, dy}; }
  static Action ignore() { return {}; }
  friend bool operator==(const Action&, const Action&) = default;
};

// Ctrl zooms (momentum is ignored then), anything else pans.
Action action(double deltaX, double deltaY, bool commandHeld, bool isMomentum, bool hasPreciseDeltas);

}  // namespace CanvasScrollGesture
