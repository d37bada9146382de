#include "recording/overlays/overlay_screen_layout.h"

#include <QGuiApplication>
#include <QScreen>

OverlayScreenLayout OverlayScreenLayout::current() {
  OverlayScreenLayout layout;
  if (!qGuiApp) return layout;
  const QList<QScreen*> screens = QGuiApplication::screens();
  for (QScreen* screen : screens) {
    if (screen == QGuiApplication::primaryScreen()) layout.mainIndex = int(layout.screens.size());
    layout.screens.push_back({QRectF(screen->geometry()), QRectF(screen->availableGeometry())});
  }
  return layout;
}
