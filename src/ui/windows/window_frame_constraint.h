#pragma once

#include <QList>
#include <QRectF>

// Keeps a window frame on the screens: a frame that shows at least `minimumVisibleWidth` by
// `minimumVisibleHeight` (or all of itself, or all of a screen, where that is less) on some
// screen is returned as it is; otherwise it is slid, never resized, onto the screen it overlaps
// most (the nearest one when it overlaps none) until that much of it shows. `screens` are the
// screens' available areas in the system's order. Frames and screens that are empty, not
// finite or at most 1 unit wide or high are left alone or ignored.
QRectF constrainedFrame(const QRectF& frame, const QList<QRectF>& screens, double minimumVisibleWidth = 80,
                        double minimumVisibleHeight = 28);

// Whether `frame`, inset by `inset` on each of its four sides, still meets one of `screens` (the
// screens' available areas): the test a stored window frame passes before it is reused.
bool frameMeetsAScreen(const QRectF& frame, const QList<QRectF>& screens, double inset = 80);
