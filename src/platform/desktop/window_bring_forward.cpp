#include "platform/desktop/window_bring_forward.h"

#include "platform/desktop/x11_window_activation.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace WindowBringForward {

namespace {

// Watches a window's native window: taken off the screen while the toolkit holds it restored, it is
// minimised when the window manager has it so.
class MinimiseFollower final : public QObject {
 public:
  explicit MinimiseFollower(QWidget* window) : QObject(window), m_window(window) {
    setObjectName(QStringLiteral("windowBringForwardMinimiseFollower"));
  }
  void watch() {
    QWindow* native = m_window ? m_window->windowHandle() : nullptr;
    if (native == m_native) return;
    if (m_native) m_native->removeEventFilter(this);
    m_native = native;
    if (m_native) m_native->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && m_window && watched == m_window->windowHandle() &&
        !m_window->windowHandle()->isExposed() && m_window->isVisible() && !m_window->isMinimized() &&
        X11WindowActivation::isIconic(m_window->windowHandle()))
      m_window->setWindowState(m_window->windowState() | Qt::WindowMinimized);
    return QObject::eventFilter(watched, event);
  }

 private:
  QPointer<QWidget> m_window;
  QPointer<QWindow> m_native;
};

}  // namespace

void followMinimise(QWidget* window) {
  if (!window) return;
  auto* follower = window->findChild<MinimiseFollower*>(QStringLiteral("windowBringForwardMinimiseFollower"),
                                                        Qt::FindDirectChildrenOnly);
  if (!follower) follower = new MinimiseFollower(window);
  follower->watch();
}

void present(QWidget* window, bool activate) {
  if (!window) return;
  const bool minimised = window->isMinimized();
  // A window closed and opened again before the toolkit let go of its keyboard focus (it waits a
  // moment for the focus to come back) is still the toolkit's focus window, so the window
  // manager's focusing it anew changes nothing there and the window would never become active.
  const bool heldFocusWhileHidden =
      !window->isVisible() && window->windowHandle() && QGuiApplication::focusWindow() == window->windowHandle();
  if (minimised) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  followMinimise(window);
  if (!activate && !minimised) return;
  const bool asked = minimised && X11WindowActivation::activateNow(window->windowHandle());
  if (!asked) window->activateWindow();
  if (heldFocusWhileHidden && QApplication::activeWindow() != window) QApplication::setActiveWindow(window);
}

}  // namespace WindowBringForward
