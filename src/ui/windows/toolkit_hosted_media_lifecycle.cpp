#include "ui/windows/toolkit_hosted_media_lifecycle.h"

#include "platform/foundation/scheduler.h"
#include "platform/media/named_sound_player.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVariant>
#include <QWindow>

ToolkitHostedMediaLifecycle::ToolkitHostedMediaLifecycle(Scheduler& scheduler, std::function<void()> stopSystemSounds,
                                                         QObject* parent)
    : QObject(parent), m_scheduler(scheduler), m_stopSystemSounds(std::move(stopSystemSounds)) {
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

ToolkitHostedMediaLifecycle::~ToolkitHostedMediaLifecycle() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

ToolkitHostedMediaLifecycle& ToolkitHostedMediaLifecycle::shared() {
  static auto* lifecycle =
      new ToolkitHostedMediaLifecycle(Scheduler::main(), [] { NamedSoundPlayer::shared().stopAll(); });
  return *lifecycle;
}

void ToolkitHostedMediaLifecycle::trackWindow(QObject* window) {
  if (!window || isTracked(window)) return;
  m_trackedWindows.removeAll(QPointer<QObject>());
  m_trackedWindows << window;
  // A bare QWindow reports its state by signal (the event comes only from some platforms).
  if (auto* qwindow = qobject_cast<QWindow*>(window)) {
    connect(qwindow, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
      if (state == Qt::WindowMinimized) windowLeft(nullptr);
    });
  }
}

bool ToolkitHostedMediaLifecycle::isTracked(const QObject* window) const {
  if (!window) return false;
  for (const QPointer<QObject>& tracked : m_trackedWindows)
    if (tracked && tracked == window) return true;
  return false;
}

void ToolkitHostedMediaLifecycle::addStopHandler(std::function<void()> handler) {
  if (handler) m_stopHandlers << std::move(handler);
}

void ToolkitHostedMediaLifecycle::stopAll() {
  if (m_stopSystemSounds) m_stopSystemSounds();
  const auto handlers = m_stopHandlers;  // a handler may register another
  for (const auto& handler : handlers) handler();
}

bool ToolkitHostedMediaLifecycle::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type == QEvent::Close || type == QEvent::WindowStateChange) && isTracked(watched)) {
    if (type == QEvent::Close) {
      windowLeft(watched);
    } else if (!qobject_cast<QWindow*>(watched) && watched->property("minimized").toBool()) {  // a top-level widget
      windowLeft(watched);
    }
  }
  return QObject::eventFilter(watched, event);
}

void ToolkitHostedMediaLifecycle::windowLeft(QObject*) {
  // Shortly after, not inside the window's own event (the window may be deleted by then, which
  // must not keep its media playing).
  m_scheduler.async([this] { stopAll(); });
}
