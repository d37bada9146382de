#include "platform/capture/x11_window_client_size.h"

#include <cstdlib>
#include <xcb/xcb.h>

std::optional<QSize> x11WindowClientSize(quint32 windowID) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (!c || xcb_connection_has_error(c)) {
    if (c) xcb_disconnect(c);
    return std::nullopt;
  }
  std::optional<QSize> size;
  xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(c, xcb_get_geometry(c, windowID), nullptr);
  if (reply) {
    size = QSize(reply->width, reply->height);
    std::free(reply);
  }
  xcb_disconnect(c);
  return size;
}
