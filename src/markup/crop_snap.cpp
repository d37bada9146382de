#include "markup/crop_snap.h"

#include <cmath>

namespace CropSnap {

double snap(double value, const QList<double>& candidates, double threshold) {
  if (!(threshold > 0) || candidates.isEmpty()) return value;
  double best = value;
  double limit = threshold;
  for (double candidate : candidates) {
    const double d = std::abs(value - candidate);
    if (d <= limit) {
      best = candidate;
      limit = d;
    }
  }
  return best;
}

QRectF snapRect(const QRectF& rect, QSizeF imageSize, double threshold) {
  if (!(threshold > 0)) return rect;
  const QRectF r = rect.normalized();
  const QList<double> xs{0, imageSize.width()};
  const QList<double> ys{0, imageSize.height()};
  const double minX = snap(r.left(), xs, threshold);
  const double maxX = snap(r.right(), xs, threshold);
  const double minY = snap(r.top(), ys, threshold);
  const double maxY = snap(r.bottom(), ys, threshold);
  return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace CropSnap
