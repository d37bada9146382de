#include "guide/magnifier/mini_magnifier_layout.h"

#include <algorithm>
#include <cmath>

MiniMagnifierLayout::MiniMagnifierLayout(const QSizeF& containerSize, double requestedDiameter) {
  const double w = containerSize.width();
  const double h = containerSize.height();
  if (!(w > 1) || !(h > 1)) return;
  double room = std::max(h - 2 * kVerticalMargin, 1.0);
  barHeight = std::min(room, kMaximumBarHeight);
  barGap = std::min(std::max(room - barHeight, 0.0), kMaximumBarGap);
  if (room < barHeight + barGap + kMinimumUsableDiameter) {
    // Too little height for an 8-point lens: the gap and then the bar give way.
    barGap = std::min(0.1 * room, barGap);
    room -= barGap;
    barHeight = std::min(std::max(room - kMinimumUsableDiameter, 0.0), barHeight);
  } else {
    room -= barGap;
  }
  const double lensHeight = room - barHeight;
  const double lensWidth = std::max(w - 2, 1.0);
  // std::min with a NaN request keeps the room's limits.
  double diameter = std::min(lensWidth, lensHeight);
  if (requestedDiameter < diameter) diameter = requestedDiameter;
  lensDiameter = std::max(1.0, std::floor(diameter));
  barWidth = std::min(lensWidth, kMaximumBarWidth);
}

namespace mini_magnifier_layout_detail {

double clampAxis(double value, double lower, double upper) {
  if (!std::isfinite(value) || upper < lower) return (lower + upper) / 2;
  return std::clamp(value, lower, upper);
}

}  // namespace mini_magnifier_layout_detail

QPointF MiniMagnifierLayout::clampedCenter(const QPointF& point, const QSizeF& containerSize) const {
  const double w = containerSize.width();
  const double h = containerSize.height();
  if (lensDiameter < 1 || w <= 1 || h <= 1) return {w / 2, h / 2};
  const double r = lensDiameter / 2;
  using mini_magnifier_layout_detail::clampAxis;
  return {clampAxis(point.x(), 1 + r, w - 1 - r),
          clampAxis(point.y(), verticalMargin + r, h - verticalMargin - barGap - barHeight - r)};
}

MiniMagnifierAssemblyGeometry MiniMagnifierLayout::assemblyGeometry(const QPointF& center,
                                                                    const QSizeF& containerSize) const {
  const double d = lensDiameter;
  const QRectF lens(center.x() - d / 2, center.y() - d / 2, d, d);
  QRectF bar;
  if (barWidth > 0 && barHeight > 0) {
    const double x0 = center.x() - barWidth / 2;
    const double upper = containerSize.width() - 1 - barWidth;
    const double x = (!std::isfinite(x0) || upper < 1) ? (1 + upper) / 2 : std::clamp(x0, 1.0, upper);
    bar = QRectF(x, lens.bottom() + barGap, barWidth, barHeight);
  }
  const bool hasBar = bar.width() > 0 && bar.height() > 0;
  MiniMagnifierAssemblyGeometry geometry;
  geometry.frame = hasBar ? lens.united(bar) : lens;
  const QPointF shift = -geometry.frame.topLeft();
  geometry.lens = lens.translated(shift);
  geometry.bar = hasBar ? bar.translated(shift) : QRectF();
  return geometry;
}
