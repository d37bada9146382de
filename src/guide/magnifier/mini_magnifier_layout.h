#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where the lens and its control bar go in a content area. Everything that draws, hits, drags
// or samples the lens computes this from the same two inputs (content size, requested diameter),
// so they always agree. Content coordinates: origin top left, y down.
struct MiniMagnifierAssemblyGeometry {
  QRectF frame;  // lens and bar together, in content coordinates
  QRectF lens;   // relative to frame's origin
  QRectF bar;    // relative to frame's origin; null when there is no bar
};

struct MiniMagnifierLayout {
  static constexpr double kVerticalMargin = 12;
  static constexpr double kMinimumUsableDiameter = 8;
  static constexpr double kMaximumBarWidth = 252;
  static constexpr double kMaximumBarHeight = 60;
  static constexpr double kMaximumBarGap = 6;

  double lensDiameter = 0;
  double barWidth = 0;
  double barHeight = 0;
  double barGap = 0;
  double verticalMargin = kVerticalMargin;

  MiniMagnifierLayout() = default;
  MiniMagnifierLayout(const QSizeF& containerSize, double requestedDiameter);

  bool isUsable() const { return lensDiameter >= kMinimumUsableDiameter; }
  // The nearest lens centre that keeps the lens 1 point from the sides and lens, gap and bar
  // 12 points from the top and bottom.
  QPointF clampedCenter(const QPointF& point, const QSizeF& containerSize) const;
  MiniMagnifierAssemblyGeometry assemblyGeometry(const QPointF& center, const QSizeF& containerSize) const;
};
