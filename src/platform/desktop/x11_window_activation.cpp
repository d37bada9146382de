#include "platform/desktop/x11_window_activation.h"
#include "platform/desktop/x11_application_connection.h"
#include "platform/foundation/log.h"

#include <QDeadlineTimer>
#include <QWindow>

#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace X11WindowActivation {

namespace {
// The X server's time now, as a property change on a window of a connection of our own comes back
// with it (the toolkit's connection cannot be waited on for an event); 0 (the server's "now" to a
// window manager) when it does not come.
quint32 serverTimeNow() {
  static xcb_connection_t* c = nullptr;
  static xcb_window_t clock = XCB_NONE;
  static xcb_atom_t atom = XCB_NONE;
  if (!c) {
    c = xcb_connect(nullptr, nullptr);
    xcb_screen_t* screen = xcb_connection_has_error(c) ? nullptr : xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return 0;
    clock = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, clock, screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    atom = X11ApplicationConnection::atom(c, "_QUILLORA_SERVER_TIME");
  }
  if (xcb_connection_has_error(c) || atom == XCB_NONE) return 0;
  xcb_change_property(c, XCB_PROP_MODE_APPEND, clock, atom, XCB_ATOM_STRING, 8, 0, nullptr);
  xcb_flush(c);
  const QDeadlineTimer deadline(1000);
  while (!deadline.hasExpired()) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
      const bool notify = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                          reinterpret_cast<xcb_property_notify_event_t*>(event)->window == clock;
      const quint32 time = notify ? reinterpret_cast<xcb_property_notify_event_t*>(event)->time : 0;
      std::free(event);
      if (notify) return time;
    }
    if (xcb_connection_has_error(c)) return 0;
    pollfd ready{xcb_get_file_descriptor(c), POLLIN, 0};
    ::poll(&ready, 1, int(qMax<qint64>(1, deadline.remainingTime())));
  }
  return 0;
}
}  // namespace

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
  // The door is the user's asking, now: a window manager that weighs a request against what the
  // user did last (mutter, KWin) refuses one that carries an older time, such as the toolkit's
  // last event, and leaves the window behind whatever the user worked in meanwhile.
  message.data.data32[1] = serverTimeNow();
  if (message.data.data32[1] == 0)
    qlog(QStringLiteral("⚠️ X11WindowActivation: the X server's time did not come within 1 s; asking without it"));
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
