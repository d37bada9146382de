#pragma once

#include "platform/foundation/notification_center.h"

#include <QApplication>
#include <QList>
#include <QWidget>

// What the standalone capture and recording window classes do alike with their lists of open
// controllers (opening order). `Controller` offers window() and a static removeController.
namespace StandaloneWebWindowList {

// The controller whose window is active; else, from the newest, one with a window on screen;
// else the newest; none for an empty list.
template <typename Controller>
Controller* frontmost(const QList<Controller*>& list) {
  if (QWidget* key = QApplication::activeWindow()) {
    for (Controller* controller : list)
      if (controller->window() == key) return controller;
  }
  for (auto it = list.crbegin(); it != list.crend(); ++it) {
    QWidget* window = (*it)->window();
    if (window && window->isVisible() && !window->isMinimized()) return *it;
  }
  return list.isEmpty() ? nullptr : list.last();
}

// Closes every window of the live `list` (each runs its own closing steps); a controller whose
// window did not take it off the list leaves it here.
template <typename Controller>
void closeAll(const QList<Controller*>& list) {
  const QList<Controller*> copy = list;
  for (Controller* controller : copy) {
    if (controller->window()) controller->window()->close();
    if (list.contains(controller)) {
      Controller::removeController(controller);
      controller->deleteLater();
    }
  }
}

// A new window made key and brought to the front, and our windows' visibility announced.
inline void presentOpenedWindow(QWidget* window, NotificationCenter& center = NotificationCenter::defaultCenter()) {
  window->show();
  window->raise();
  window->activateWindow();
  center.post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
}

}  // namespace StandaloneWebWindowList
