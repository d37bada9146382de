#include "platform/desktop/x11_window_activation.h"
#include "platform/desktop/x11_application_connection.h"

#include <QWindow>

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

}  // namespace X11WindowActivation
