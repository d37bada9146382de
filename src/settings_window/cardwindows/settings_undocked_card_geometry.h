#pragma once

#include <QFlags>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

// The edges of a parked card that a margin drag resizes. `top` is the upper edge on screen,
// `bottom` the lower one.
enum class SettingsUndockedCardResizeEdge { left = 1, right = 2, bottom = 4, top = 8 };
Q_DECLARE_FLAGS(SettingsUndockedCardResizeEdges, SettingsUndockedCardResizeEdge)
Q_DECLARE_OPERATORS_FOR_FLAGS(SettingsUndockedCardResizeEdges)

// The geometry of a parked card panel, in the panel's own coordinates (y grows downward) and
// global coordinates for frames. The card sits 24 inside the panel; the transparent margin
// around it is the panel's only chrome: a band from 8 outside to 4 inside the card's edge
// resizes the panel, the rest of the margin moves it.
namespace SettingsUndockedCardGeometry {

inline constexpr double kMargin = 24;
inline constexpr double kBandOutside = 8;
inline constexpr double kBandInside = 4;
inline constexpr double kBandWidth = kBandOutside + kBandInside;
// How far right and down of its slice window a new panel opens.
inline constexpr double kAnchorOffset = 36;

QRectF cardRect(const QSizeF& panel);
// The card grown by the band's outer reach, and shrunk by its inner reach.
QRectF bandOuterRect(const QSizeF& panel);
QRectF bandInnerRect(const QSizeF& panel);
// The edges under `point`: one along an edge, two near a corner (a diagonal drag), none off the
// band.
SettingsUndockedCardResizeEdges resizeEdges(const QSizeF& panel, const QPointF& point);

// Where the resize cursors show: the four band strips without their 12 × 12 corner squares.
struct CursorStrip {
  QRectF rect;
  bool horizontal = false;  // left-right cursor; up-down otherwise
};
QList<CursorStrip> cursorStrips(const QSizeF& panel);

// The panel frame after a margin drag by `delta` (global pointer movement since the press) from
// `start`, always computed from the drag's start. Sizes stay within `minimum` and `maximum`
// (the maximum wins when they cross); the edge opposite the dragged one stays in place.
QRectF resizedFrame(const QRectF& start, SettingsUndockedCardResizeEdges edges, const QPointF& delta,
                    const QSizeF& minimum, const QSizeF& maximum);

// The parts of a view of `size` that move the panel: its outer ring `margin` wide, or the whole
// view when it is not more than twice the margin in both directions.
QList<QRectF> marginHandleStrips(const QSizeF& size, double margin = kMargin);
bool marginHandleClaims(const QSizeF& size, const QPointF& point, double margin = kMargin);

// `rect` moved (never resized) into `container`: right edge, upper edge, left edge, lower edge in
// that order, so a rectangle larger than the container ends on its left and lower edges.
QRectF clampRect(const QRectF& rect, const QRectF& container);
// A new panel of `size` 36 right of and 36 below its slice window's frame, kept on `screen` (the
// slice window's available screen area) when there is one.
QRectF placeNearAnchor(const QRectF& anchorFrame, const QSizeF& size, const std::optional<QRectF>& screen);

}  // namespace SettingsUndockedCardGeometry

// The pop-in prompts' size and place.
namespace SettingsParkedCardPromptGeometry {
// The prompt's size from its view's fitting size: a width under 320 becomes 380, a height under
// 80 becomes 140.
QSizeF contentSize(const QSizeF& fitting);
// Centred on the window that asked.
QPointF origin(const QRectF& anchorFrame, const QSizeF& size);
}  // namespace SettingsParkedCardPromptGeometry
