#pragma once

#include "tools/magnifier/toolkit_magnifier_focus_compositor.h"
#include "tools/magnifier/toolkit_magnifier_state.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QRegion>
#include <QWidget>
#include <optional>

// One display's overlay: a frameless window over the whole display, above everything, that
// clicks pass through and that never takes the focus. It draws, back to front, the focus
// dimming with its feather, the lens image cut to the lens shape (black at 12 % where there is
// none), the outline (dashed while frozen) and the "Frozen" badge.
//
// Translucency needs a compositing manager. Without one the window is shaped to the lens, its
// outline and badge, and unmapped while the lens is on another display; focus dimming is off.
class ToolkitMagnifierOverlayWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ToolkitMagnifierOverlayWindow(const QRectF& frame);

  void setFrame(const QRectF& frame);
  void setCompositing(bool compositing);
  bool isCompositing() const { return m_compositing; }

  // `lensRect` in the window's coordinates; none: the lens is on another display.
  void updateLens(const QImage& image, const ToolkitMagnifierState& state, const std::optional<QRectF>& lensRect,
                  bool showsBorder, const QColor& outline);

  quint32 windowNumber() { return quint32(winId()); }
  std::optional<QRectF> lensRect() const { return m_lens; }
  bool isFrozenBadgeShown() const { return m_lens && m_frozen; }
  QRectF badgeRect() const;
  const ToolkitMagnifierFocusCompositor& focusCompositor() const { return m_compositor; }
  // Whether the overlay wants to be on screen (compositing, or a lens to show).
  bool wantsToBeMapped() const { return m_compositing || m_lens.has_value(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRegion lensRegion() const;  // what the lens, its outline, shadow and badge cover
  QRegion shapeRegion() const;

  ToolkitMagnifierFocusCompositor m_compositor;
  bool m_compositing = false;
  QImage m_image;
  std::optional<QRectF> m_lens;
  ToolkitMagnifierShape m_shape = ToolkitMagnifierShape::circle;
  bool m_frozen = false;
  bool m_showsBorder = true;
  QColor m_outline;
};
