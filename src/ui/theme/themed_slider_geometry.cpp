#include "ui/theme/themed_slider_geometry.h"

#include <algorithm>
#include <cmath>

double sliderSteppedValue(double value, std::optional<double> step) {
  if (!step || !(*step > 0)) return value;
  return std::round(value / *step) * *step;
}

double sliderClampedValue(double value, double lower, double upper) {
  return std::min(std::max(value, lower), upper);
}

double ModernGradientSliderGeometry::thumbOffset(double value) const {
  if (!hasSpan() || std::isnan(value)) return 0;
  return (value - lower) / (upper - lower) * usableWidth();
}

namespace {
double valueAtFraction(const ModernGradientSliderGeometry& g, double fraction) {
  if (!g.hasSpan() || !std::isfinite(fraction)) return g.lower;
  const double v = sliderSteppedValue(g.lower + (g.upper - g.lower) * fraction, g.step);
  return sliderClampedValue(v, g.lower, g.upper);
}
}  // namespace

double ModernGradientSliderGeometry::valueForDrag(double x) const {
  return valueAtFraction(*this, hasSpan() ? x / usableWidth() : 0);
}

double ModernGradientSliderGeometry::valueForTap(double x) const {
  return valueAtFraction(*this, hasSpan() ? (x - thumbSize / 2) / usableWidth() : 0);
}
