#include "app/startup_wiring.h"

#include <QGuiApplication>
#include <QWindow>

StartupHooks makeStartupHooks() {
  StartupHooks hooks;
  hooks.bringWindowsForward = [] {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
      if (!window->isVisible()) continue;
      window->raise();
      window->requestActivate();
    }
  };
  return hooks;
}
