#pragma once

#include "tools/magnifier/toolkit_magnifier_state.h"

#include <QPainterPath>
#include <QRectF>
#include <QRegion>
#include <optional>

class QPainter;

// Focus mode for one overlay surface: black over the display at the dim intensity, with a hole
// in the exact shape of the lens (even-odd fill), and a soft dark band around the lens edge.
// Every update sets everything it draws from its arguments, so the picture depends only on the
// last update. Main thread; drawn under the lens.
class ToolkitMagnifierFocusCompositor {
 public:
  // `lensRect`: the lens square in the surface's coordinates, none when the lens is on another
  // display; `bounds`: the surface.
  void update(const std::optional<QRectF>& lensRect, const ToolkitMagnifierState& state, const QRectF& bounds);
  void paint(QPainter& painter) const;
  // What the last update drew that the one before did not, or the other way round.
  QRegion changedRegion() const { return m_changed; }

  double dimmingOpacity() const { return m_opacity; }
  const QPainterPath& maskPath() const { return m_mask; }
  bool featherVisible() const { return m_featherWidth > 0; }
  double featherBandWidth() const { return m_featherWidth; }
  QRectF featherRect() const { return m_featherRect; }  // the grown lens the band is stroked on
  double featherShadowRadius() const { return m_shadowRadius; }

 private:
  QRegion paintedRegion() const;

  double m_opacity = 0;
  QRectF m_bounds;
  std::optional<QRectF> m_lens;
  ToolkitMagnifierShape m_shape = ToolkitMagnifierShape::circle;
  QPainterPath m_mask;
  double m_featherWidth = 0;
  QRectF m_featherRect;
  double m_shadowRadius = 0;
  double m_featherAlpha = 0;
  double m_shadowOpacity = 0;
  QRegion m_changed;
};
