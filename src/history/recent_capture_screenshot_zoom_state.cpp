#include "history/recent_capture_screenshot_zoom_state.h"

#include <algorithm>
#include <cmath>

double RecentCaptureScreenshotZoomState::clamped(double factor) {
  if (!std::isfinite(factor)) return kMinimum;
  return std::min(std::max(factor, kMinimum), kMaximum);
}

void RecentCaptureScreenshotZoomState::setZoom(double factor) {
  const double scale = clamped(factor);
  const bool changed = scale != m_zoomScale;
  m_zoomScale = scale;
  m_pinchBaseScale = scale;
  if (changed) emit zoomScaleChanged(scale);
}

QString RecentCaptureScreenshotZoomState::zoomLabel(double factor) {
  if (factor <= kZoomedInThreshold) return QStringLiteral("Fit");
  return QString::number(qint64(std::round(factor * 100))) + QLatin1Char('%');
}
