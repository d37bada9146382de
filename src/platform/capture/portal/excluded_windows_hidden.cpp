#include "platform/capture/portal/excluded_windows_hidden.h"

#include "platform/capture/capture_exclusion_registry.h"

#include <xcb/xcb.h>

#include <cstdlib>

ExcludedWindowsHidden::ExcludedWindowsHidden() {
  const QList<quint32> windows = CaptureExclusionRegistry::shared().windows();
  if (windows.isEmpty()) return;
  m_connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(m_connection)) {
    xcb_disconnect(m_connection);
    m_connection = nullptr;
    return;
  }
  QList<xcb_get_window_attributes_cookie_t> cookies;
  for (const quint32 window : windows) cookies.append(xcb_get_window_attributes(m_connection, window));
  for (qsizetype i = 0; i < windows.size(); ++i) {
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(m_connection, cookies[i], nullptr);
    if (reply && reply->map_state == XCB_MAP_STATE_VIEWABLE) {
      xcb_unmap_window(m_connection, windows[i]);
      m_hidden.append(windows[i]);
    }
    std::free(reply);
  }
  // A round trip: the server has taken them off before the desktop is asked for its picture.
  std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

ExcludedWindowsHidden::~ExcludedWindowsHidden() {
  if (!m_connection) return;
  for (const quint32 window : m_hidden) xcb_map_window(m_connection, window);
  std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
  xcb_disconnect(m_connection);
}
