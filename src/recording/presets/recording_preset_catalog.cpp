#include "recording/presets/recording_preset_catalog.h"

#include <QGuiApplication>
#include <QScreen>

bool connectedDisplayIsAtLeast4K(const QList<ConnectedScreenSize>& screens) {
  for (const ConnectedScreenSize& screen : screens) {
    const double ratio = screen.devicePixelRatio > 0 ? screen.devicePixelRatio : 1;
    if (screen.size.width() * ratio >= 3840 && screen.size.height() * ratio >= 2160) return true;
  }
  return false;
}

bool connectedDisplayIsAtLeast4K() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  QList<ConnectedScreenSize> screens;
  for (const QScreen* screen : QGuiApplication::screens())
    screens << ConnectedScreenSize{QSizeF(screen->geometry().size()), screen->devicePixelRatio()};
  return connectedDisplayIsAtLeast4K(screens);
}
