#pragma once

#include <QWidget>

// Shows a card window in front and active, restored first when it was minimised.
inline void presentSettingsCardWindow(QWidget* window) {
  if (!window) return;
  if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
}
