#pragma once

#include <xcb/xcb.h>
// The XKB header names a field "explicit", a C++ keyword.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>

// Counts the X bells rung on the display (XKB BellNotify), on a connection of its own.
class XkbBellCounter {
 public:
  XkbBellCounter() {
    m_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection)) return;
    const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(m_connection, &xcb_xkb_id);
    if (!xkb || !xkb->present) return;
    m_firstEvent = xkb->first_event;
    free(xcb_xkb_use_extension_reply(m_connection, xcb_xkb_use_extension(m_connection, 1, 0), nullptr));
    xcb_xkb_select_events(m_connection, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_EVENT_TYPE_BELL_NOTIFY, 0,
                          XCB_XKB_EVENT_TYPE_BELL_NOTIFY, 0, 0, nullptr);
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    m_ready = true;
  }
  ~XkbBellCounter() { xcb_disconnect(m_connection); }
  XkbBellCounter(const XkbBellCounter&) = delete;
  XkbBellCounter& operator=(const XkbBellCounter&) = delete;

  bool isReady() const { return m_ready; }
  // The bells seen so far (reads what has arrived).
  int count() {
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
      if (event->response_type == m_firstEvent &&
          reinterpret_cast<xcb_xkb_bell_notify_event_t*>(event)->xkbType == XCB_XKB_BELL_NOTIFY)
        ++m_bells;
      free(event);
    }
    return m_bells;
  }

 private:
  xcb_connection_t* m_connection = nullptr;
  uint8_t m_firstEvent = 0;
  bool m_ready = false;
  int m_bells = 0;
};
