#include "ui/windows/views/immersive_window_style.h"

#include "ui/windows/views/all_workspaces_keeper.h"
#include "ui/windows/views/frameless_resize_edges.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QWindow>

namespace immersive_style_detail {

QList<QPointer<QWidget>>& immersiveTable() {
  static QList<QPointer<QWidget>> table;
  return table;
}

// Each time an immersive window becomes the focus window its window buttons are shown again.
void installBecomeKeyObserverOnce() {
  static bool installed = false;
  if (installed || !qGuiApp) return;
  installed = true;
  QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp, [](QWindow* focus) {
    if (!focus) return;
    for (const QPointer<QWidget>& window : std::as_const(immersiveTable()))
      if (window && window->windowHandle() == focus) showStandardWindowButtons(window);
  });
}

}  // namespace immersive_style_detail

using namespace immersive_style_detail;

void applyImmersiveWindowStyle(QWidget* window) {
  if (!window) return;
  window = window->window();
  const Qt::WindowFlags flags = window->windowFlags() | Qt::Window | Qt::FramelessWindowHint;
  if (flags != window->windowFlags()) {
    const bool visible = window->isVisible();
    window->setWindowFlags(flags);
    if (visible) window->show();
  }
  keepOnAllWorkspaces(window);
  // Nothing draws a border to drag: the outer band resizes the window (when it may be resized).
  FramelessResizeEdges::install(window);
  showStandardWindowButtons(window);
  QList<QPointer<QWidget>>& table = immersiveTable();
  table.removeAll(QPointer<QWidget>());
  if (!table.contains(window)) table << window;
  installBecomeKeyObserverOnce();
}

void showStandardWindowButtons(QWidget* window) {
  if (!window) return;
  for (const char* name : {ImmersiveWindowButtons::close, ImmersiveWindowButtons::minimize, ImmersiveWindowButtons::zoom})
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>(QString::fromLatin1(name)))
      button->setVisible(true);
}

QList<QPointer<QWidget>> immersiveWindows() {
  QList<QPointer<QWidget>> alive;
  for (const QPointer<QWidget>& window : std::as_const(immersiveTable()))
    if (window) alive << window;
  return alive;
}
