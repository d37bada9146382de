#include "capture_targets/views/window_manager_selection_rail_toggle_icon.h"

#include "capture_targets/views/window_picker_look.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

namespace {

struct RailSymbolLayers {
  QPainterPath primary;    // the front window
  QPainterPath secondary;  // the rectangle behind it
};

// The two-layer symbol drawn in a pointSize-high box centred in the frame.
RailSymbolLayers railSymbolLayers(double pointSize, double frameSize) {
  const double s = pointSize / 13.0;
  const double width = 16.5 * s;
  const double height = 13.0 * s;
  const QPointF origin((frameSize - width) / 2, (frameSize - height) / 2);
  QPainterPathStroker stroker;
  stroker.setWidth(1.5 * s);
  stroker.setJoinStyle(Qt::RoundJoin);

  QPainterPath back;
  back.addRoundedRect(QRectF(origin + QPointF(4.5 * s, 0), QSizeF(12 * s, 9.5 * s)), 2 * s, 2 * s);
  RailSymbolLayers layers;
  layers.secondary = stroker.createStroke(back);

  const QRectF frontRect(origin + QPointF(0, 3.5 * s), QSizeF(12.5 * s, 9.5 * s));
  QPainterPath front;
  front.addRoundedRect(frontRect, 2 * s, 2 * s);
  QPainterPath titleBar;
  titleBar.addRect(QRectF(frontRect.left(), frontRect.top(), frontRect.width(), 2.6 * s));
  layers.primary = stroker.createStroke(front).united(titleBar.intersected(front));
  return layers;
}

}  // namespace

QImage WindowManagerSelectionRailToggleIcon::render(const QColor& colour, qreal devicePixelRatio) const {
  const int side = qMax(1, qRound(frameSize * devicePixelRatio));
  const RailSymbolLayers layers = railSymbolLayers(pointSize, frameSize);

  QImage icon(side, side, QImage::Format_ARGB32_Premultiplied);
  icon.setDevicePixelRatio(devicePixelRatio);
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(layers.secondary, WindowPickerLook::withAlpha(colour, isCollapsed ? 1.0 : 0.55));

  // The front layer is its own group, so the slit erases it and nothing behind it.
  QImage front(side, side, QImage::Format_ARGB32_Premultiplied);
  front.setDevicePixelRatio(devicePixelRatio);
  front.fill(Qt::transparent);
  {
    QPainter f(&front);
    f.setRenderHint(QPainter::Antialiasing);
    f.fillPath(layers.primary, WindowPickerLook::withAlpha(colour, isCollapsed ? 0.4 : 1.0));
    const double slitWidth = isCollapsed ? 3 : 2;
    const QRectF slit(frameSize / 2 + sliceOffsetX - slitWidth / 2, frameSize / 2 + sliceOffsetY - sliceHeight / 2,
                      slitWidth, sliceHeight);
    f.setClipPath(layers.primary);  // the mask: only where the front layer is
    f.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    f.fillRect(slit, colour);
  }
  p.drawImage(QPointF(0, 0), front);
  return icon;
}

WindowManagerSelectionRailToggleButton::WindowManagerSelectionRailToggleButton(QWidget* parent) : QWidget(parent) {
  setFixedSize(20, 20);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
}

void WindowManagerSelectionRailToggleButton::setCollapsed(bool collapsed) {
  m_collapsed = collapsed;
  const QString text = collapsed ? tr("Show selected windows") : tr("Hide selected windows");
  setToolTip(text);
  setAccessibleName(text);
  update();
}

void WindowManagerSelectionRailToggleButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  WindowManagerSelectionRailToggleIcon icon;
  icon.isCollapsed = m_collapsed;
  p.drawImage(QPointF(0, 0), icon.render(WindowPickerLook::secondaryText(this), devicePixelRatioF()));
}

void WindowManagerSelectionRailToggleButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}
