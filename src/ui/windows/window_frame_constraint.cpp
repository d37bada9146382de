#include "window_frame_constraint.h"

#include <QLineF>
#include <algorithm>
#include <cmath>

namespace window_frame_constraint_detail {

bool usable(const QRectF& r) {
  return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height()) &&
         r.width() > 1 && r.height() > 1;
}

double overlapArea(const QRectF& a, const QRectF& b) {
  const QRectF i = a.intersected(b);
  if (i.isEmpty() || !std::isfinite(i.width() * i.height())) return 0;
  return i.width() * i.height();
}

}  // namespace window_frame_constraint_detail

QRectF constrainedFrame(const QRectF& frame, const QList<QRectF>& screens, double minimumVisibleWidth,
                        double minimumVisibleHeight) {
  using namespace window_frame_constraint_detail;
  QList<QRectF> usableScreens;
  for (const QRectF& s : screens)
    if (usable(s)) usableScreens << s;
  if (usableScreens.isEmpty() || !usable(frame)) return frame;

  for (const QRectF& s : usableScreens) {
    const QRectF i = frame.intersected(s);
    if (i.isEmpty()) continue;
    if (std::min({frame.width(), minimumVisibleWidth, s.width()}) <= i.width() + 0.5 &&
        std::min({frame.height(), minimumVisibleHeight, s.height()}) <= i.height() + 0.5)
      return frame;
  }

  QRectF target = usableScreens.first();
  for (qsizetype k = 1; k < usableScreens.size(); ++k) {
    const QRectF& candidate = usableScreens[k];
    const double targetArea = overlapArea(frame, target);
    const double candidateArea = overlapArea(frame, candidate);
    if (std::abs(targetArea - candidateArea) > 0.5) {
      if (candidateArea > targetArea) target = candidate;
    } else if (QLineF(frame.center(), candidate.center()).length() < QLineF(frame.center(), target.center()).length()) {
      target = candidate;
    }
  }

  const double w = std::min({target.width(), frame.width(), minimumVisibleWidth});
  const double h = std::min({target.height(), frame.height(), minimumVisibleHeight});
  QRectF result = frame;
  const double targetRight = target.x() + target.width();
  const double targetBottom = target.y() + target.height();
  if (result.x() + result.width() < target.x() + w) result.moveLeft(target.x() + w - result.width());
  else if (result.x() > targetRight - w) result.moveLeft(targetRight - w);
  if (result.y() + result.height() < target.y() + h) result.moveTop(target.y() + h - result.height());
  else if (result.y() > targetBottom - h) result.moveTop(targetBottom - h);
  return result;
}

bool frameMeetsAScreen(const QRectF& frame, const QList<QRectF>& screens, double inset) {
  const QRectF inner = frame.adjusted(inset, inset, -inset, -inset);
  for (const QRectF& screen : screens)
    if (inner.intersects(screen)) return true;
  return false;
}
