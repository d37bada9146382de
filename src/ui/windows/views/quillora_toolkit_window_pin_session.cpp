#include "ui/windows/views/quillora_toolkit_window_pin_session.h"

#include "ui/windows/views/all_workspaces_keeper.h"
#include "ui/windows/views/window_stays_on_top.h"

void QuilloraToolkitWindowPinSession::setPinned(bool pinned) {
  m_pinned = pinned;
  emit isWindowPinnedChanged(pinned);
  QWidget* target = window ? window->window() : nullptr;
  if (!target) return;
  applyWindowStaysOnTop(target, pinned);
  keepOnAllWorkspaces(target);
}
