#include "platform/capture/x11_client_pid.h"

#include "platform/capture/xcb_reply.h"

#include <xcb/res.h>

namespace X11ClientPid {

std::vector<qint32> ofWindows(xcb_connection_t* c, const std::vector<xcb_window_t>& windows) {
  std::vector<qint32> pids(windows.size(), 0);
  if (!c || windows.empty() || xcb_connection_has_error(c)) return pids;
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_res_id);
  if (!extension || !extension->present) return pids;
  std::vector<xcb_res_query_client_ids_cookie_t> cookies;
  cookies.reserve(windows.size());
  for (xcb_window_t window : windows) {
    // A resource's id names the client that created it; the server answers with that client.
    const xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    cookies.push_back(xcb_res_query_client_ids(c, 1, &spec));
  }
  for (size_t i = 0; i < cookies.size(); ++i) {
    xcb_generic_error_t* error = nullptr;
    quillora::xcb::Reply<xcb_res_query_client_ids_reply_t> reply(xcb_res_query_client_ids_reply(c, cookies[i], &error));
    std::free(error);  // a window gone meanwhile, or a server with XRes older than 1.2
    if (!reply) continue;
    for (auto ids = xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem > 0; xcb_res_client_id_value_next(&ids)) {
      if (!(ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)) continue;
      if (xcb_res_client_id_value_value_length(ids.data) < 1) continue;
      pids[i] = qint32(*xcb_res_client_id_value_value(ids.data));
      break;
    }
  }
  return pids;
}

qint32 ofWindow(xcb_connection_t* c, xcb_window_t window) { return ofWindows(c, {window}).front(); }

void fillUnknown(xcb_connection_t* c, const std::vector<xcb_window_t>& windows, std::vector<qint32>& pids) {
  std::vector<xcb_window_t> unknown;
  std::vector<size_t> at;
  for (size_t i = 0; i < windows.size() && i < pids.size(); ++i) {
    if (pids[i] > 0) continue;
    unknown.push_back(windows[i]);
    at.push_back(i);
  }
  if (unknown.empty()) return;
  const std::vector<qint32> found = ofWindows(c, unknown);
  for (size_t k = 0; k < found.size(); ++k)
    if (found[k] > 0) pids[at[k]] = found[k];
}

}  // namespace X11ClientPid
