#include "tools/magnifier/views/toolkit_magnifier_overlay_window.h"

#include "tools/magnifier/toolkit_magnifier_shape_path.h"

#include <QFont>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace {
constexpr double kOutlineWidth = 3;
constexpr double kOutlineShadowRadius = 8;
constexpr double kOutlineShadowDrop = 2;  // downwards
// The outline, its shadow and anti-aliasing reach this far beyond the lens square.
constexpr double kLensReach = kOutlineWidth + 2 * kOutlineShadowRadius + kOutlineShadowDrop + 2;
double featherWidthFor(const ToolkitMagnifierState& state, const std::optional<QRectF>& lens) {
  return state.focusModeEnabled() && state.edgeSoftness() > 0 && lens ? std::max(36 * state.edgeSoftness(), 2.0) : 0.0;
}
}  // namespace

ToolkitMagnifierOverlayWindow::ToolkitMagnifierOverlayWindow(const QRectF& frame)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  setWindowTitle(QStringLiteral("Magnifier"));
  setFrame(frame);
}

void ToolkitMagnifierOverlayWindow::setFrame(const QRectF& frame) {
  setGeometry(frame.toAlignedRect());
  update();
}

void ToolkitMagnifierOverlayWindow::setCompositing(bool compositing) {
  if (m_compositing == compositing) return;
  m_compositing = compositing;
  if (compositing)
    clearMask();
  else
    setMask(shapeRegion());
  update();
}

QRectF ToolkitMagnifierOverlayWindow::badgeRect() const {
  if (!m_lens) return {};
  // Its top-right corner 6 points inside the lens square's, whatever the shape.
  return QRectF(m_lens->right() - 52 - 6, m_lens->top() + 6, 52, 18);
}

QRegion ToolkitMagnifierOverlayWindow::lensRegion() const {
  if (!m_lens) return {};
  return QRegion(m_lens->adjusted(-kLensReach, -kLensReach, kLensReach, kLensReach).toAlignedRect());
}

// Without a compositing manager nothing may show but the lens and what surrounds it.
QRegion ToolkitMagnifierOverlayWindow::shapeRegion() const {
  if (!m_lens) return QRegion(0, 0, 1, 1);  // unmapped meanwhile (see wantsToBeMapped)
  const QRectF outer = m_lens->adjusted(-kOutlineWidth, -kOutlineWidth, kOutlineWidth, kOutlineWidth);
  QRegion region;
  switch (m_shape) {
    case ToolkitMagnifierShape::circle: region = QRegion(outer.toAlignedRect(), QRegion::Ellipse); break;
    case ToolkitMagnifierShape::square: region = QRegion(outer.toAlignedRect()); break;
    case ToolkitMagnifierShape::roundedRectangle:
      region = QRegion(ToolkitMagnifierShapePath::path(m_shape, outer).toFillPolygon().toPolygon());
      break;
  }
  if (m_frozen) region += badgeRect().toAlignedRect();
  return region;
}

void ToolkitMagnifierOverlayWindow::updateLens(const QImage& image, const ToolkitMagnifierState& state,
                                               const std::optional<QRectF>& lensRect, bool showsBorder,
                                               const QColor& outline) {
  // While the pointer rests the same frame comes 60 times a second: nothing to redraw.
  const bool sameFrame = m_lens == lensRect && m_image.cacheKey() == image.cacheKey() &&
                         m_compositor.dimmingOpacity() == (state.focusModeEnabled() ? state.dimIntensity() : 0.0);
  QRegion dirty = lensRegion();
  const bool lookChanged = m_shape != state.shape() || m_frozen != state.trackingMode().frozen ||
                           m_showsBorder != showsBorder || m_outline != outline;
  if (sameFrame && !lookChanged && m_compositor.featherBandWidth() == featherWidthFor(state, lensRect)) return;
  m_image = image;
  m_lens = lensRect;
  m_shape = state.shape();
  m_frozen = state.trackingMode().frozen;
  m_showsBorder = showsBorder;
  m_outline = outline;
  m_compositor.update(lensRect, state, QRectF(rect()));
  dirty += lensRegion();
  if (m_compositing) {
    dirty += m_compositor.changedRegion();
  } else {
    setMask(shapeRegion());
  }
  if (lookChanged) dirty += lensRegion();
  if (!dirty.isEmpty()) update(dirty);
}

void ToolkitMagnifierOverlayWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(event->rect(), Qt::transparent);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (m_compositing) m_compositor.paint(painter);
  if (!m_lens) return;

  const QRectF lens = *m_lens;
  const QPainterPath shape = ToolkitMagnifierShapePath::path(m_shape, lens);
  painter.setRenderHint(QPainter::Antialiasing);
  if (m_showsBorder && m_compositing) {
    const auto shadow = ToolkitMagnifierShapePath::blurredStroke(m_shape, lens.translated(0, kOutlineShadowDrop),
                                                                 kOutlineWidth, Qt::black, kOutlineShadowRadius);
    painter.setOpacity(0.25);
    painter.drawImage(shadow.offset, shadow.image);
    painter.setOpacity(1);
  }

  painter.save();
  painter.setClipPath(shape);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(lens, QColor(0, 0, 0, 31));  // what shows where there is no image
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (!m_image.isNull()) {
    // Fill the lens, cropping the image where its proportions differ; pixels stay crisp.
    const QSizeF pixels = m_image.size();
    const double scale = std::max(lens.width() / pixels.width(), lens.height() / pixels.height());
    const QSizeF used(lens.width() / scale, lens.height() / scale);
    const QRectF source(QPointF((pixels.width() - used.width()) / 2, (pixels.height() - used.height()) / 2), used);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(lens, m_image, source);
  }
  painter.restore();

  if (m_showsBorder) {
    QPen pen(m_outline, kOutlineWidth);
    if (m_frozen) pen.setDashPattern({8 / kOutlineWidth, 4 / kOutlineWidth});  // 8 drawn, 4 gap
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
  }
  if (m_frozen) {
    const QRectF badge = badgeRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 140));
    painter.drawRoundedRect(badge, 4, 4);
    QFont font = painter.font();
    font.setPointSizeF(10);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, QStringLiteral("Frozen"));
  }
}
