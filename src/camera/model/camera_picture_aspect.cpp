#include "camera/model/camera_picture_aspect.h"

#include <algorithm>
#include <cmath>

namespace CameraPictureAspect {

QRect fillSource(QSize frame, double targetAspect) {
  if (frame.width() <= 0 || frame.height() <= 0 || !(targetAspect > 0) || !std::isfinite(targetAspect))
    return QRect(QPoint(), frame);
  const double frameAspect = double(frame.width()) / frame.height();
  if (std::abs(frameAspect - targetAspect) < 1e-3) return QRect(QPoint(), frame);
  if (frameAspect > targetAspect) {
    // Wider than the target: the sides go.
    const int width = std::clamp(int(std::lround(frame.height() * targetAspect)), 1, frame.width());
    return QRect((frame.width() - width) / 2, 0, width, frame.height());
  }
  const int height = std::clamp(int(std::lround(frame.width() / targetAspect)), 1, frame.height());
  return QRect(0, (frame.height() - height) / 2, frame.width(), height);
}

}  // namespace CameraPictureAspect
