#include "platform/desktop/x11_window_activation.h"
#include "platform/desktop/x11_application_connection.h"

#include <QWindow>

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace X11WindowActivation {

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
  message.data.data32[1] = XCB_CURRENT_TIME;
  message.data.data32[2] = XCB_NONE;
  xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(c);
  return true;
}

bool isIconic(QWindow* window) {
  xcb_connection_t* c = X11ApplicationConnection::connection();
  if (!c || !window || !window->handle()) return false;
  static const xcb_atom_t wmState = X11ApplicationConnection::atom(c, "WM_STATE");
  if (wmState == XCB_NONE) return false;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, xcb_window_t(window->winId()), wmState, wmState, 0, 2), nullptr);
  uint32_t state = 0;
  if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
    std::memcpy(&state, xcb_get_property_value(reply), sizeof state);
  std::free(reply);
  return state == 3;  // IconicState
}

}  // namespace X11WindowActivation
