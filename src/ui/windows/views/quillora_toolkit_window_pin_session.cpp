#include "ui/windows/views/quillora_toolkit_window_pin_session.h"

#include "ui/windows/views/all_workspaces_keeper.h"

#include <QWindow>

void QuilloraToolkitWindowPinSession::setPinned(bool pinned) {
  m_pinned = pinned;
  emit isWindowPinnedChanged(pinned);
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
  keepOnAllWorkspaces(target);
  if (pinned && target->isVisible()) target->raise();
}
