#include "platform/desktop/window_bring_forward.h"

#include "platform/desktop/x11_window_activation.h"

#include "platform/desktop/x11_application_connection.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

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
        !m_window->windowHandle()->isExposed())
      followWindowManager();
    return QObject::eventFilter(watched, event);
  }
  // The window manager may mark the window minimised after it took it off the screen (mutter
  // does): its mark is read again as it changes.
  void followWindowManager() {
    if (m_window && m_window->isVisible() && !m_window->isMinimized() &&
        X11WindowActivation::isIconic(m_window->windowHandle()))
      m_window->setWindowState(m_window->windowState() | Qt::WindowMinimized);
  }

 private:
  QPointer<QWidget> m_window;
  QPointer<QWindow> m_native;
};

// Changes of the window manager's marks on our windows (WM_STATE), as the X server reports them.
class WindowManagerMarks final : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    static const xcb_atom_t wmState = X11ApplicationConnection::atom(X11ApplicationConnection::connection(), "WM_STATE");
    if (change->atom != wmState || wmState == XCB_NONE) return false;
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->internalWinId() == WId(change->window))
        if (auto* follower = window->findChild<MinimiseFollower*>(QStringLiteral("windowBringForwardMinimiseFollower"),
                                                                  Qt::FindDirectChildrenOnly))
          QMetaObject::invokeMethod(follower, &MinimiseFollower::followWindowManager, Qt::QueuedConnection);
    return false;
  }
};

void followWindowManagerMarks() {
  static WindowManagerMarks* marks = nullptr;
  if (marks || !X11ApplicationConnection::connection()) return;
  marks = new WindowManagerMarks;
  qApp->installNativeEventFilter(marks);
}

}  // namespace

void followMinimise(QWidget* window) {
  if (!window) return;
  auto* follower = window->findChild<MinimiseFollower*>(QStringLiteral("windowBringForwardMinimiseFollower"),
                                                        Qt::FindDirectChildrenOnly);
  if (!follower) follower = new MinimiseFollower(window);
  followWindowManagerMarks();
  follower->watch();
}

void present(QWidget* window, bool activate) {
  if (!window) return;
  const bool minimised = window->isMinimized();
  const bool mapped = window->isVisible() && window->windowHandle() && window->windowHandle()->handle();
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
  // A window already on the screen (behind another program's, say) is asked for the same way: the
  // toolkit's request carries the time of the last event it saw, which a window manager that
  // prevents focus stealing takes as older than the user's work elsewhere and refuses.
  const bool asked = (minimised || mapped) && X11WindowActivation::activateNow(window->windowHandle());
  if (!asked) window->activateWindow();
  if (heldFocusWhileHidden && QApplication::activeWindow() != window) QApplication::setActiveWindow(window);
}

}  // namespace WindowBringForward
