#include "ui/windows/views/window_stays_on_top.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

void applyWindowStaysOnTop(QWidget* window, bool pinned) {
  QWidget* target = window ? window->window() : nullptr;
  if (!target) return;
  QWindow* handle = target->windowHandle();
  if (!handle) {
    target->winId();
    handle = target->windowHandle();
  }
  // Changing the widget's flags would hide it and might make a new native window; the native
  // window's flags change in place (the window manager is told through _NET_WM_STATE_ABOVE),
  // and the widget is told the same flags without acting on them.
  Qt::WindowFlags flags = target->windowFlags();
  flags.setFlag(Qt::WindowStaysOnTopHint, pinned);
  target->overrideWindowFlags(flags);
  if (handle) handle->setFlags(flags);
  if (pinned && target->isVisible()) target->raise();
}
