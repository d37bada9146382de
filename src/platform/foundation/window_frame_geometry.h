#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

// The rules every remembered window shares: when a stored frame may be reused, and where a
// window goes when it may not. Screens are given as their available areas (panels and docks
// left out) in global coordinates, in the system's order; the first is the primary screen.

// Whether a stored window frame may be reused: the frame, inset by 80 on every side (so a frame
// under 160 wide or high never qualifies), still meets one of `screens`.
bool isFrameVisibleOnAnyScreen(const QRectF& frame, const QList<QRectF>& screens);

namespace WindowFrameGeometry {

inline constexpr double kVisibleInset = 80;

// The stored frame ("{{x, y}, {w, h}}") when it parses, is at least `minimum` in both directions
// and lies on a screen by the rule above; none otherwise.
std::optional<QRectF> restorableFrame(const std::optional<QString>& stored, const QSizeF& minimum,
                                      const QList<QRectF>& screens);

// A window of `size` centred on `screen` (the primary screen's available area); at the origin
// when there is no screen. One larger than the screen keeps its top-left corner, and with it its
// title bar, on the screen.
QRectF centredFrame(const QSizeF& size, const std::optional<QRectF>& screen);

// A new window's frame: `size` shrunk to `screen` where it is larger, never below `minimum`, then
// centred as centredFrame does (so what still cannot fit keeps its title bar on the screen).
QRectF fittedCentredFrame(const QSizeF& size, const QSizeF& minimum, const std::optional<QRectF>& screen);

}  // namespace WindowFrameGeometry
