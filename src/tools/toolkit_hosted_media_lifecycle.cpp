#include "tools/toolkit_hosted_media_lifecycle.h"

#include "platform/foundation/scheduler.h"

ToolkitHostedMediaLifecycle::ToolkitHostedMediaLifecycle(Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_scheduler(scheduler) {}

ToolkitHostedMediaLifecycle& ToolkitHostedMediaLifecycle::shared() {
  static auto* lifecycle = new ToolkitHostedMediaLifecycle(Scheduler::main());
  return *lifecycle;
}

void ToolkitHostedMediaLifecycle::trackWindow(QWindow* window) {
  if (!window || isTracked(window)) return;
  m_trackedWindows.removeAll(QPointer<QWindow>());
  m_trackedWindows << window;
  connect(window, &QWindow::visibleChanged, this, [this, window](bool visible) {
    if (!visible) windowLeft(window);
  });
  connect(window, &QWindow::windowStateChanged, this, [this, window](Qt::WindowState state) {
    if (state == Qt::WindowMinimized) windowLeft(window);
  });
}

bool ToolkitHostedMediaLifecycle::isTracked(const QWindow* window) const {
  for (const QPointer<QWindow>& tracked : m_trackedWindows)
    if (tracked && tracked == window) return true;
  return false;
}

void ToolkitHostedMediaLifecycle::addStopHandler(std::function<void()> handler) {
  if (handler) m_stopHandlers << std::move(handler);
}

void ToolkitHostedMediaLifecycle::stopAll() {
  const auto handlers = m_stopHandlers;  // a handler may register another
  for (const auto& handler : handlers) handler();
}

void ToolkitHostedMediaLifecycle::windowLeft(QWindow* window) {
  // Shortly after, not inside the window's own notification (which may come from its deletion).
  if (!isTracked(window)) return;
  m_scheduler.async([this] { stopAll(); });
}
