#include "platform/desktop/pinned_window_stacking.h"

#include <QApplication>
#include <QWidget>

void keepAbovePinnedWindows(QWidget* window) {
  if (!window || !window->isWindow()) return;
  for (const QWidget* top : QApplication::topLevelWidgets()) {
    if (top == window || !top->isVisible() || !top->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) continue;
    // Only what the user sees as a window of its own: not a menu, tool tip or an overlay.
    const Qt::WindowType type = top->windowType();
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool) continue;
    if (top->testAttribute(Qt::WA_TransparentForMouseEvents)) continue;
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return;
  }
}
