#include "ui/windows/views/quillora_outside_click_dismiss_monitor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QTimer>

QuilloraOutsideClickDismissMonitor::QuilloraOutsideClickDismissMonitor(QObject* parent) : QObject(parent) {}

QuilloraOutsideClickDismissMonitor::~QuilloraOutsideClickDismissMonitor() { stop(); }

void QuilloraOutsideClickDismissMonitor::start(QWidget* window, ShouldDismiss shouldDismiss, Dismiss dismiss) {
  stop();
  m_window = window ? window->window() : nullptr;
  m_shouldDismiss = std::move(shouldDismiss);
  m_dismiss = std::move(dismiss);
  if (QCoreApplication* app = QCoreApplication::instance()) {
    app->installEventFilter(this);
    m_monitorInstalled = true;
  }
}

void QuilloraOutsideClickDismissMonitor::stop() {
  if (m_monitorInstalled) {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    m_monitorInstalled = false;
  }
  m_window = nullptr;
  m_shouldDismiss = {};
  m_dismiss = {};
}

bool QuilloraOutsideClickDismissMonitor::eventFilter(QObject* watched, QEvent* event) {
  // A press reaches the filter for the native window and again for the widget: the native
  // window's sighting is the one press.
  if (event->type() != QEvent::MouseButtonPress || !watched->isWindowType()) return QObject::eventFilter(watched, event);
  QWidget* window = m_window;
  if (!window || !m_shouldDismiss || !m_shouldDismiss()) return QObject::eventFilter(watched, event);
  const QPoint at = QCursor::pos();
  if (window->frameGeometry().contains(at)) return QObject::eventFilter(watched, event);
  QPointer<QuilloraOutsideClickDismissMonitor> self(this);
  Dismiss dismiss = m_dismiss;
  QTimer::singleShot(0, this, [self, dismiss, at] {
    if (self && dismiss) dismiss(at);
  });
  return QObject::eventFilter(watched, event);
}
