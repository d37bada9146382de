#pragma once

#include <functional>
#include <optional>

// A double the caller owns, read and written through the slider and never copied by it.
struct DoubleBinding {
  std::function<double()> get;
  std::function<void(double)> set;
};

// Where the custom slider's thumb stands and what a pointer position means. The thumb moves over
// the usable width U = W − T. An empty range (upper = lower) or a control no wider than its thumb
// has no usable span: the thumb stays at the leading edge and every tap or drag means the lower
// bound, so no division by zero ever reaches the value.
struct ModernGradientSliderGeometry {
  double width = 0;
  double lower = 0;
  double upper = 1;
  std::optional<double> step;
  double thumbSize = 24;
  double trackHeight = 6;

  double usableWidth() const { return width - thumbSize; }
  bool hasSpan() const { return usableWidth() > 0 && upper > lower; }
  // Leading edge of the thumb for a value, unclamped (a value outside the range is drawn outside).
  double thumbOffset(double value) const;
  // The fill reaches the thumb's centre.
  double fillWidth(double value) const { return thumbOffset(value) + thumbSize / 2; }
  // A drag maps the pointer to the thumb's leading edge, a tap to its centre.
  double valueForDrag(double x) const;
  double valueForTap(double x) const;
};

// Whole multiples of a positive step counted from zero, halves away from zero; anything else as is.
double sliderSteppedValue(double value, std::optional<double> step);
// Raised to at least `lower`, then lowered to at most `upper`.
double sliderClampedValue(double value, double lower, double upper);
