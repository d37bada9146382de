#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

// The size limits and the edge-drag rules of the resizable overlay windows (the control bar and
// its size preview), in device-independent pixels, y down.
namespace ResizableOverlayGeometry {

inline constexpr double kEdgeSize = 8;
inline constexpr QSizeF kMinimumSize{280, 180};
inline constexpr QSizeF kMaximumSize{480, 360};

enum class Edge { left, right, top, bottom };

// The wanted size brought into the limits.
QSizeF clampedSize(const QSizeF& size);
QSizeF clampedSize(double width, double height);

// The edge band under `point` (view coordinates) of a view of `bounds`: left, right, bottom,
// then top are tried in that order, so a corner belongs to the left or right edge.
std::optional<Edge> edgeAt(const QPointF& point, const QSizeF& bounds);

// The window frame while `edge` is dragged by `delta` (global) from `startFrame`. A left or right
// drag whose pointer lies in the view's top or bottom band (`pointerInView` against
// `viewHeight`) resizes that way too. The edge opposite the dragged one never moves, also when a
// limit is reached.
QRectF resizedFrame(Edge edge, const QRectF& startFrame, const QPointF& delta, const QPointF& pointerInView,
                    double viewHeight);

}  // namespace ResizableOverlayGeometry
