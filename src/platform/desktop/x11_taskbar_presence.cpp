#include "platform/desktop/x11_taskbar_presence.h"
#include "platform/desktop/x11_application_connection.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

namespace taskbar_presence_detail {

struct Atoms {
  xcb_atom_t state = XCB_NONE;
  xcb_atom_t skipTaskbar = XCB_NONE;
};

// Interned once per process: the names never change.
const Atoms& atoms(xcb_connection_t* c) {
  static const Atoms interned{X11ApplicationConnection::atom(c, "_NET_WM_STATE"),
                              X11ApplicationConnection::atom(c, "_NET_WM_STATE_SKIP_TASKBAR")};
  return interned;
}

std::vector<xcb_atom_t> stateOf(xcb_connection_t* c, xcb_window_t window, const Atoms& a) {
  std::vector<xcb_atom_t> states;
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, a.state, XCB_ATOM_ATOM, 0, 1024), nullptr);
  if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
    const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    states.assign(data, data + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  return states;
}

// The window the window manager last said has the keyboard (_NET_ACTIVE_WINDOW); none is 0.
xcb_window_t activeWindow(xcb_connection_t* c) {
  static const xcb_atom_t active = X11ApplicationConnection::atom(c, "_NET_ACTIVE_WINDOW");
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (active == XCB_NONE || !screen) return XCB_NONE;
  xcb_window_t id = XCB_NONE;
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, screen->root, active, XCB_ATOM_WINDOW, 0, 1), nullptr);
  if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
    std::memcpy(&id, xcb_get_property_value(reply), sizeof id);
  std::free(reply);
  return id;
}

bool managedWindow(const QWindow* window) {
  if (!window || window->parent() || !window->handle()) return false;
  const Qt::WindowType type = window->type();
  return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop;
}

}  // namespace taskbar_presence_detail

using namespace taskbar_presence_detail;

X11TaskbarPresence::X11TaskbarPresence(QObject* parent) : QObject(parent) {}

X11TaskbarPresence& X11TaskbarPresence::shared() {
  static X11TaskbarPresence* instance = new X11TaskbarPresence;
  return *instance;
}

void X11TaskbarPresence::setShownInTaskbar(bool shown) {
  m_shown = shown;
  if (!m_filtering && qGuiApp) {
    qGuiApp->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &X11TaskbarPresence::noteFocus);
    noteFocus(QGuiApplication::focusWindow());
    m_filtering = true;
  }
  if (!qGuiApp) return;
  for (QWindow* window : QGuiApplication::topLevelWindows())
    if (managedWindow(window)) apply(window, window->isVisible());
}

bool X11TaskbarPresence::eventFilter(QObject* watched, QEvent* event) {
  // The show event comes after the native window exists and before it is mapped: the hint
  // written now is what the window manager reads when it maps the window.
  if (event->type() == QEvent::Show && watched->isWindowType()) {
    auto* window = static_cast<QWindow*>(watched);
    if (managedWindow(window)) apply(window, false);
  }
  if (event->type() == QEvent::Hide && watched->isWindowType()) windowHidden(static_cast<QWindow*>(watched));
  return QObject::eventFilter(watched, event);
}

void X11TaskbarPresence::noteFocus(QWindow* window) {
  if (!managedWindow(window)) return;
  m_focusOrder.removeIf([window](const QPointer<QWindow>& w) { return !w || w == window; });
  m_focusOrder.prepend(window);
}

void X11TaskbarPresence::windowHidden(QWindow* window) {
  m_focusOrder.removeIf([](const QPointer<QWindow>& w) { return !w; });
  if (m_shown || m_focusOrder.isEmpty() || m_focusOrder.first() != window) return;
  m_focusOrder.removeFirst();
  xcb_connection_t* c = X11ApplicationConnection::connection();
  if (!c || !window->handle()) return;
  const auto closed = xcb_window_t(window->winId());
  handBack(closed, 0);
}

void X11TaskbarPresence::apply(QWindow* window, bool mapped) {
  xcb_connection_t* c = X11ApplicationConnection::connection();
  if (!c) return;
  const Atoms& a = atoms(c);
  if (a.state == XCB_NONE || a.skipTaskbar == XCB_NONE) return;
  const auto id = xcb_window_t(window->winId());
  const bool skip = !m_shown;
  if (mapped) {
    // A mapped window's state belongs to the window manager: ask it.
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = a.state;
    message.data.data32[0] = skip ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
    message.data.data32[1] = a.skipTaskbar;
    message.data.data32[3] = 1;  // from an ordinary application
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
  } else {
    std::vector<xcb_atom_t> states = stateOf(c, id, a);
    const auto at = std::find(states.begin(), states.end(), a.skipTaskbar);
    if (skip == (at != states.end())) return;
    if (skip) states.push_back(a.skipTaskbar);
    else states.erase(at);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, a.state, XCB_ATOM_ATOM, 32, uint32_t(states.size()),
                        states.data());
  }
  xcb_flush(c);
}

bool X11TaskbarPresence::windowSkipsTaskbar(QWindow* window) {
  xcb_connection_t* c = X11ApplicationConnection::connection();
  if (!c || !window) return false;
  const Atoms& a = atoms(c);
  const std::vector<xcb_atom_t> states = stateOf(c, xcb_window_t(window->winId()), a);
  return std::find(states.begin(), states.end(), a.skipTaskbar) != states.end();
}

void X11TaskbarPresence::handBack(quint32 closed, int attempt) {
  // Once the window manager has had its turn: a window it gave the keyboard to (another
  // application's, or one of ours) keeps it; only where it left it nowhere, or named the closed
  // window still, does the window of ours that had it before take it back. Asked again while the
  // window manager is still busy with the closed window (it may have named ours active before it
  // moved the keyboard away from the closed one).
  QTimer::singleShot(150, this, [this, closed, attempt] {
    xcb_connection_t* connection = X11ApplicationConnection::connection();
    if (!connection || QGuiApplication::focusWindow()) return;
    QWindow* candidate = nullptr;
    for (const QPointer<QWindow>& w : std::as_const(m_focusOrder))
      if (!candidate && w && w->isVisible() && w->windowState() != Qt::WindowMinimized) candidate = w;
    if (!candidate) return;
    const xcb_window_t active = activeWindow(connection);
    if (active != XCB_NONE && active != closed && active != xcb_window_t(candidate->winId())) return;
    candidate->requestActivate();
    if (attempt < 4) handBack(closed, attempt + 1);
  });
}
