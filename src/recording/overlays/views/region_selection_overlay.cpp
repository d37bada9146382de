#include "recording/overlays/views/region_selection_overlay.h"

#include "colour_vision/colour_vision_mapping.h"
#include "platform/desktop/x11_application_connection.h"
#include "recording/overlays/region_selection_geometry.h"
#include "recording/overlays/views/floating_overlay_window.h"
#include "settings/store/app_settings.h"
#include "settings/store/appearance_settings.h"
#include "settings/store/system_colors.h"

#include <QFont>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

QColor regionSelectionOutlineColor() {
  QColor color = AppearanceSettings::windowHighlightColor(AppSettings::shared());
  if (isBrownColor(color)) color = SystemColors::orange();
  return colorblindAdjustedNSColor(color);
}

RegionSelectionOverlay::RegionSelectionOverlay(const QRect& screenFrame, CaptureExclusionRegistry& exclusions,
                                               PointerHandler handler, const char* identifier)
    : m_screenFrame(screenFrame), m_handler(std::move(handler)) {
  FloatingOverlayWindow::configure(this, QString::fromLatin1(identifier), exclusions);
  setWindowTitle(QString::fromLatin1(identifier));
  // Unmanaged, so no window manager frames it, moves it off the panels or gives it the focus; it
  // still takes the presses.
  setWindowFlag(Qt::X11BypassWindowManagerHint, true);
  setAttribute(Qt::WA_DeleteOnClose, false);
  setCursor(Qt::CrossCursor);
  setGeometry(screenFrame);
  selectionColor = regionSelectionOutlineColor();
}

void RegionSelectionOverlay::present() {
  setGeometry(m_screenFrame);
  // Without a compositing manager a translucent window is opaque: the veil would hide the screen
  // the user is to choose from. It is painted over a still of the screen taken before it shows.
  // Shown already, it would be in its own still: the one it has stays.
  if (!isVisible()) {
    m_still = {};
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !X11ApplicationConnection::compositingManagerRunning())
      if (QScreen* screen = QGuiApplication::screenAt(m_screenFrame.center())) m_still = screen->grabWindow(0);
  }
  show();
  raise();
}

void RegionSelectionOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  if (m_still.isNull()) painter.fillRect(rect(), Qt::transparent);
  else painter.drawPixmap(rect(), m_still);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  const RegionSelectionGeometry::OverlayDrawing drawing =
      RegionSelectionGeometry::overlayDrawing(QSizeF(size()), committedRects, currentSelectionRect);
  painter.fillPath(drawing.veil, QColor(0, 0, 0, 102));
  painter.setRenderHint(QPainter::Antialiasing);
  painter.strokePath(drawing.outline, QPen(selectionColor, 2));
  if (!drawing.showsLabel) return;
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 179));
  painter.drawRoundedRect(drawing.labelFrame, 4, 4);
  QFont font = painter.font();
  font.setPixelSize(14);
  font.setWeight(QFont::Medium);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(drawing.labelFrame, Qt::AlignCenter, drawing.labelText);
}

void RegionSelectionOverlay::mousePressEvent(QMouseEvent* event) {
  if (!m_handler) return;
  if (event->button() == Qt::LeftButton) m_handler(PointerEvent::leftDown, event->globalPosition());
  else if (event->button() == Qt::RightButton) m_handler(PointerEvent::rightDown, event->globalPosition());
}

void RegionSelectionOverlay::mouseMoveEvent(QMouseEvent* event) {
  if (m_handler && (event->buttons() & Qt::LeftButton)) m_handler(PointerEvent::leftDragged, event->globalPosition());
}

void RegionSelectionOverlay::mouseReleaseEvent(QMouseEvent* event) {
  if (m_handler && event->button() == Qt::LeftButton) m_handler(PointerEvent::leftUp, event->globalPosition());
}
