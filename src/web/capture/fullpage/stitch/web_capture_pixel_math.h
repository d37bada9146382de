#pragma once

#include <QtGlobal>

// The pipeline's one rounding: to the nearest whole number, halves away from zero. A value that
// is not finite or does not fit a row number becomes 0, so that no page value can crash a capture.
qint64 webCaptureNear(double value);

// A point value on the pixel grid of `scale`: (pixel count, the value the grid gives back). A
// scale of 0 or less rounds in points.
struct WebCaptureGridValue {
  qint64 pixels = 0;
  double value = 0;
};
WebCaptureGridValue webCaptureRoundToPixelGrid(double value, double scale);
