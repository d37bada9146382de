#pragma once

#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <optional>

// A capture rectangle on whole device pixels of its display.
struct PixelAlignedCaptureRect {
  QRectF pointRect;  // display points, origin at the display's top-left
  QRect pixelRect;   // the same in display pixels
  int pixelWidth = 0;   // even
  int pixelHeight = 0;  // even
  double scale = 2;
};

// Aligns `rect` (display points, origin top-left, y down) to whole pixels of a display of
// `displaySize` points: the left and top edges round down, the right and bottom up, within the
// display; odd pixel sizes are made even (outwards where the display allows, else inwards), at
// least 2 and at most 16384 each way, and a rectangle pushed past the right or bottom edge is
// moved back (not past 0). `screenScale` is the screen's device pixel ratio; none, or a value
// outside (0, 4], means 2. Callers pass finite values and a display of non-zero size.
PixelAlignedCaptureRect pixelAlignedCaptureRect(const QSizeF& displaySize, std::optional<double> screenScale,
                                                const QRectF& rect);
