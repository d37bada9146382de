#include "camera/model/camera_core_video_loupe.h"

#include <algorithm>

namespace CameraCoreVideoLoupe {

double clampedZoom(double zoom) { return std::min(std::max(zoom, minimumZoom), maximumZoom); }

double clampedSizePercent(double sizePercent) {
  return std::min(std::max(sizePercent, minimumSizePercent), maximumSizePercent);
}

double clampedUnit(double value) { return value > 0 ? std::min(value, 1.0) : 0.0; }

double lensDiameter(double sizePercent, QSizeF frameSize) {
  if (!(frameSize.width() > 0) || !(frameSize.height() > 0)) return 0;
  return clampedSizePercent(sizePercent) * std::min(frameSize.width(), frameSize.height());
}

QPointF clampedCenter(QPointF center, double sizePercent, QSizeF frameSize) {
  if (!(frameSize.width() > 0) || !(frameSize.height() > 0))
    return {clampedUnit(center.x()), clampedUnit(center.y())};
  const double radius = lensDiameter(sizePercent, frameSize) / 2;
  const auto axis = [](double value, double fraction) {
    const double lower = std::min(fraction, 0.5);
    const double upper = std::max(1 - fraction, 0.5);
    return std::min(upper, std::max(value, lower));
  };
  return {axis(center.x(), radius / frameSize.width()), axis(center.y(), radius / frameSize.height())};
}

bool contains(QPointF point, QPointF center, double sizePercent, QSizeF frameSize) {
  if (!(frameSize.width() > 0) || !(frameSize.height() > 0)) return false;
  const double diameter = lensDiameter(sizePercent, frameSize);
  if (!(diameter > 0)) return false;
  const QPointF c = clampedCenter(center, sizePercent, frameSize);
  const double dx = point.x() - c.x() * frameSize.width();
  const double dy = point.y() - c.y() * frameSize.height();
  return dx * dx + dy * dy <= diameter * diameter / 4;
}

}  // namespace CameraCoreVideoLoupe
