#include "tools/magnifier/toolkit_magnifier_focus_compositor.h"

#include "tools/magnifier/toolkit_magnifier_shape_path.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

QRegion ToolkitMagnifierFocusCompositor::paintedRegion() const {
  if (m_opacity <= 0) return {};
  if (!m_lens) return QRegion(m_bounds.toAlignedRect());
  // Dimming everywhere but around the lens changes only near the lens when it moves.
  const double reach = m_featherWidth + 3 * m_shadowRadius + 4;
  return QRegion(m_lens->adjusted(-reach, -reach, reach, reach).toAlignedRect());
}

void ToolkitMagnifierFocusCompositor::update(const std::optional<QRectF>& lensRect, const ToolkitMagnifierState& state,
                                             const QRectF& bounds) {
  const QRegion before = paintedRegion();
  const bool wholeBefore = m_opacity > 0 && (!m_lens || m_bounds != bounds);
  const double opacityBefore = m_opacity;

  m_bounds = bounds;
  m_lens = lensRect;
  m_shape = state.shape();
  m_opacity = state.focusModeEnabled() ? state.dimIntensity() : 0;
  m_mask = QPainterPath();
  m_mask.setFillRule(Qt::OddEvenFill);
  m_mask.addRect(bounds);
  if (lensRect) m_mask.addPath(ToolkitMagnifierShapePath::path(m_shape, *lensRect));

  const double softness = state.edgeSoftness();
  if (state.focusModeEnabled() && softness > 0 && lensRect) {
    m_featherWidth = std::max(36 * softness, 2.0);
    m_featherRect = lensRect->adjusted(-m_featherWidth / 2, -m_featherWidth / 2, m_featherWidth / 2, m_featherWidth / 2);
    m_featherAlpha = state.dimIntensity() * 0.35;
    m_shadowRadius = 16 * softness;
    m_shadowOpacity = state.dimIntensity() * 0.45;
  } else {
    m_featherWidth = 0;
    m_featherRect = QRectF();
    m_shadowRadius = 0;
    m_featherAlpha = m_shadowOpacity = 0;
  }

  const QRegion after = paintedRegion();
  const bool wholeAfter = m_opacity > 0 && !m_lens;
  if (wholeBefore || wholeAfter || opacityBefore != m_opacity)
    m_changed = (opacityBefore > 0 || m_opacity > 0) ? QRegion(bounds.toAlignedRect()) : QRegion();
  else
    m_changed = before.united(after);
}

void ToolkitMagnifierFocusCompositor::paint(QPainter& painter) const {
  if (m_opacity <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QColor dim(Qt::black);
  dim.setAlphaF(float(m_opacity));
  painter.fillPath(m_mask, dim);
  if (m_featherWidth > 0 && m_lens) {
    // Outside the lens only: the lens itself is never dimmed.
    QPainterPath outside;
    outside.setFillRule(Qt::OddEvenFill);
    outside.addRect(m_bounds);
    outside.addPath(ToolkitMagnifierShapePath::path(m_shape, *m_lens));
    painter.setClipPath(outside);
    if (m_shadowOpacity > 0) {
      // The band's shadow, blurred once per look and reused while the lens moves.
      const auto shadow = ToolkitMagnifierShapePath::blurredStroke(m_shape, m_featherRect, m_featherWidth, Qt::black,
                                                                   m_shadowRadius);
      painter.setOpacity(m_shadowOpacity);
      painter.drawImage(shadow.offset, shadow.image);
      painter.setOpacity(1);
    }
    QColor band(Qt::black);
    band.setAlphaF(float(m_featherAlpha));
    painter.setPen(QPen(band, m_featherWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(ToolkitMagnifierShapePath::path(m_shape, m_featherRect));
  }
  painter.restore();
}
