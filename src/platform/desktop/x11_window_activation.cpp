#include "platform/desktop/x11_window_activation.h"
#include "platform/desktop/x11_application_connection.h"

#include <QCoreApplication>
#include <QInputEvent>
#include <QWindow>

#include <atomic>

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace X11WindowActivation {

namespace {
std::atomic<quint32> g_lastUserInput{0};

// Presses and touches the toolkit delivers to our windows, with the X server's time of each.
class UserInputTimes final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::TouchBegin:
      case QEvent::TabletPress:
        if (event->spontaneous()) noteUserInput(quint32(static_cast<QInputEvent*>(event)->timestamp()));
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }
};

void followUserInput() { qApp->installEventFilter(new UserInputTimes(qApp)); }
Q_COREAPP_STARTUP_FUNCTION(followUserInput)
}  // namespace

void noteUserInput(quint32 serverTime) {
  if (!serverTime) return;
  // X server times wrap around after 49 days: later is what lies less than half the range ahead.
  quint32 last = g_lastUserInput.load();
  while ((!last || qint32(serverTime - last) > 0) && !g_lastUserInput.compare_exchange_weak(last, serverTime)) {
  }
}

quint32 lastUserInputTime() { return g_lastUserInput.load(); }

bool activateNow(QWindow* window) {
  xcb_connection_t* c = X11ApplicationConnection::connection();
  if (!c || !window || !window->handle()) return false;
  static const xcb_atom_t active = X11ApplicationConnection::atom(c, "_NET_ACTIVE_WINDOW");
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (active == XCB_NONE || !screen) return false;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = xcb_window_t(window->winId());
  message.type = active;
  message.data.data32[0] = 1;  // from an ordinary application
  message.data.data32[1] = lastUserInputTime();
  message.data.data32[2] = XCB_NONE;
  xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(c);
  return true;
}

namespace {
// Whether the atom list `property` of `window` holds `value`.
bool listHolds(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t value) {
  if (property == XCB_NONE || value == XCB_NONE) return false;
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_ATOM, 0, 1024), nullptr);
  bool holds = false;
  if (reply && reply->format == 32) {
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    for (int i = 0, n = xcb_get_property_value_length(reply) / 4; i < n && !holds; ++i) holds = atoms[i] == value;
  }
  std::free(reply);
  return holds;
}
}  // namespace

bool isIconic(QWindow* window) {
  xcb_connection_t* c = X11ApplicationConnection::connection();
  if (!c || !window || !window->handle()) return false;
  static const xcb_atom_t wmState = X11ApplicationConnection::atom(c, "WM_STATE");
  if (wmState == XCB_NONE) return false;
  const auto id = xcb_window_t(window->winId());
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, id, wmState, wmState, 0, 2), nullptr);
  uint32_t state = 0;
  if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
    std::memcpy(&state, xcb_get_property_value(reply), sizeof state);
  std::free(reply);
  if (state != 3) return false;  // IconicState
  // Window managers mark a window iconic on another workspace or under a shown desktop too; one
  // that names its minimised windows hidden tells the two apart, as the toolkit reads it.
  static const xcb_atom_t hidden = X11ApplicationConnection::atom(c, "_NET_WM_STATE_HIDDEN");
  static const xcb_atom_t supported = X11ApplicationConnection::atom(c, "_NET_SUPPORTED");
  static const xcb_atom_t netWmState = X11ApplicationConnection::atom(c, "_NET_WM_STATE");
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (!screen || !listHolds(c, screen->root, supported, hidden)) return true;
  return listHolds(c, id, netWmState, hidden);
}

}  // namespace X11WindowActivation
