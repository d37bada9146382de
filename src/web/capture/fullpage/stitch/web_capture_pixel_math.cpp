#include "web/capture/fullpage/stitch/web_capture_pixel_math.h"

#include <cmath>

qint64 webCaptureNear(double value) {
  if (!std::isfinite(value)) return 0;
  const double rounded = std::round(value);  // halves away from zero
  // Rows beyond ±2^53 are not row numbers any page can have.
  if (std::fabs(rounded) > 9007199254740992.0) return 0;
  return static_cast<qint64>(rounded);
}

WebCaptureGridValue webCaptureRoundToPixelGrid(double value, double scale) {
  if (scale > 0 && std::isfinite(scale)) {
    const qint64 pixels = webCaptureNear(value * scale);
    return {pixels, double(pixels) / scale};
  }
  const qint64 whole = webCaptureNear(value);
  return {whole, double(whole)};
}
