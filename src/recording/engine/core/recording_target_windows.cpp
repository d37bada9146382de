#include "recording/engine/core/recording_target_windows.h"

#include <QPointF>

namespace OwnWindowRegion {

std::optional<RandrMonitor> display(const QRectF& rect, const std::vector<RandrMonitor>& displays) {
  if (displays.empty()) return std::nullopt;
  const QPointF centre = rect.center();
  for (const RandrMonitor& monitor : displays)
    if (QRectF(monitor.geometry).contains(centre)) return monitor;
  return displays.front();
}

std::optional<QRectF> displayLocalRegion(const QRectF& rect, const RandrMonitor& display) {
  const QRectF region(rect.topLeft() - QPointF(display.geometry.topLeft()), rect.size());
  if (region.width() < 50 || region.height() < 50) return std::nullopt;
  return region;
}

}  // namespace OwnWindowRegion
