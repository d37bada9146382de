#include "platform/desktop/x11_all_workspaces.h"
#include "platform/desktop/x11_application_connection.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

namespace all_workspaces_detail {

constexpr uint32_t kAllDesktops = 0xFFFFFFFFu;

struct WorkspaceAtoms {
  xcb_atom_t desktop = XCB_NONE;
  xcb_atom_t state = XCB_NONE;
  xcb_atom_t sticky = XCB_NONE;
  bool valid() const { return desktop != XCB_NONE && state != XCB_NONE && sticky != XCB_NONE; }
};

// Interned once per process: the names never change.
const WorkspaceAtoms& workspaceAtoms(xcb_connection_t* c) {
  static const WorkspaceAtoms interned{X11ApplicationConnection::atom(c, "_NET_WM_DESKTOP"),
                                       X11ApplicationConnection::atom(c, "_NET_WM_STATE"),
                                       X11ApplicationConnection::atom(c, "_NET_WM_STATE_STICKY")};
  return interned;
}

std::vector<uint32_t> propertyValues(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  std::vector<uint32_t> values;
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1024), nullptr);
  if (reply && reply->format == 32 && reply->type == type) {
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    values.assign(data, data + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  return values;
}

void sendToRoot(xcb_connection_t* c, xcb_window_t window, xcb_atom_t type, uint32_t d0, uint32_t d1) {
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (!screen) return;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = type;
  message.data.data32[0] = d0;
  message.data.data32[1] = d1;
  message.data.data32[2] = 0;
  message.data.data32[3] = 1;  // from an ordinary application
  xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
}

void writeBeforeMapping(xcb_connection_t* c, xcb_window_t id, const WorkspaceAtoms& a) {
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, a.desktop, XCB_ATOM_CARDINAL, 32, 1, &kAllDesktops);
  std::vector<uint32_t> states = propertyValues(c, id, a.state, XCB_ATOM_ATOM);
  if (std::find(states.begin(), states.end(), a.sticky) == states.end()) {
    states.push_back(a.sticky);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, a.state, XCB_ATOM_ATOM, 32, uint32_t(states.size()),
                        states.data());
  }
}

}  // namespace all_workspaces_detail

namespace X11AllWorkspaces {

void showOnAllWorkspaces(QWindow* window) {
  using namespace all_workspaces_detail;
  xcb_connection_t* c = X11ApplicationConnection::connection();
  if (!c || !window || !window->handle()) return;
  const WorkspaceAtoms& a = workspaceAtoms(c);
  if (!a.valid()) return;
  const auto id = xcb_window_t(window->winId());
  if (window->isVisible()) {
    // A mapped window's desktop and state belong to the window manager: ask it.
    sendToRoot(c, id, a.desktop, kAllDesktops, 0);
    sendToRoot(c, id, a.state, 1 /* _NET_WM_STATE_ADD */, a.sticky);
  } else {
    writeBeforeMapping(c, id, a);
  }
  xcb_flush(c);
}

bool isOnAllWorkspaces(QWindow* window) {
  using namespace all_workspaces_detail;
  xcb_connection_t* c = X11ApplicationConnection::connection();
  if (!c || !window || !window->handle()) return false;
  const WorkspaceAtoms& a = workspaceAtoms(c);
  const auto id = xcb_window_t(window->winId());
  const std::vector<uint32_t> desktop = propertyValues(c, id, a.desktop, XCB_ATOM_CARDINAL);
  const std::vector<uint32_t> states = propertyValues(c, id, a.state, XCB_ATOM_ATOM);
  return desktop.size() == 1 && desktop.front() == kAllDesktops &&
         std::find(states.begin(), states.end(), a.sticky) != states.end();
}

}  // namespace X11AllWorkspaces
