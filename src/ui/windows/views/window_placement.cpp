#include "ui/windows/views/window_placement.h"

#include "platform/foundation/window_frame_geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace WindowPlacement {

void centreOnScreen(QWidget* window, const QScreen* screen) {
  if (!window) return;
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // Never below what its layout needs either, where that is known already.
  const QSize minimum = window->minimumSize().expandedTo(window->minimumSizeHint());
  const QRect frame = WindowFrameGeometry::fittedCentredFrame(QSizeF(window->size()), QSizeF(minimum),
                                                              QRectF(screen->availableGeometry()))
                          .toAlignedRect();
  window->resize(frame.size());
  window->move(frame.topLeft());
}

}  // namespace WindowPlacement
