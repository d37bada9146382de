// web-capture-stall-watch <pid>
//
// An outside watcher of a process's interface thread, as a window manager sees it: every 20 ms it
// sends the process's main window a _NET_WM_PING and waits for the answer, which a Qt
// application gives from its interface thread. Each ping is printed when it is answered (or
// given up after 5 s) as "ping <sent at, CLOCK_MONOTONIC ms> <latency ms> <window width>x<height>".
// Runs until the process has gone. Needs DISPLAY.

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

long long monotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
  const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  free(reply);
  return result;
}

bool cardinalProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, uint32_t* value) {
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_CARDINAL, 0, 1), nullptr);
  const bool found = reply && xcb_get_property_value_length(reply) >= 4;
  if (found) *value = *static_cast<uint32_t*>(xcb_get_property_value(reply));
  free(reply);
  return found;
}

// The process's largest viewable top-level window that speaks _NET_WM_PING.
xcb_window_t findWindow(xcb_connection_t* c, xcb_window_t root, uint32_t pid, xcb_atom_t pidAtom,
                        xcb_atom_t protocolsAtom, xcb_atom_t pingAtom) {
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
  if (!tree) return XCB_WINDOW_NONE;
  std::vector<xcb_window_t> candidates;
  // Top-level client windows sit directly under the root or under a window manager's frame.
  const xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
    candidates.push_back(children[i]);
    xcb_query_tree_reply_t* sub = xcb_query_tree_reply(c, xcb_query_tree(c, children[i]), nullptr);
    if (!sub) continue;
    const xcb_window_t* grand = xcb_query_tree_children(sub);
    for (int j = 0; j < xcb_query_tree_children_length(sub); ++j) candidates.push_back(grand[j]);
    free(sub);
  }
  free(tree);
  xcb_window_t best = XCB_WINDOW_NONE;
  int bestArea = 0;
  for (xcb_window_t window : candidates) {
    uint32_t owner = 0;
    if (!cardinalProperty(c, window, pidAtom, &owner) || owner != pid) continue;
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    free(attributes);
    if (!viewable) continue;
    xcb_get_property_reply_t* protocols =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, protocolsAtom, XCB_ATOM_ATOM, 0, 32), nullptr);
    bool pings = false;
    if (protocols) {
      const auto* atoms = static_cast<xcb_atom_t*>(xcb_get_property_value(protocols));
      for (int k = 0; k < xcb_get_property_value_length(protocols) / 4; ++k) pings = pings || atoms[k] == pingAtom;
    }
    free(protocols);
    if (!pings) continue;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    const int area = geometry ? geometry->width * geometry->height : 0;
    free(geometry);
    if (area > bestArea) {
      bestArea = area;
      best = window;
    }
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: web-capture-stall-watch <pid>\n");
    return 2;
  }
  const pid_t pid = pid_t(atoi(argv[1]));
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c)) {
    fprintf(stderr, "no display\n");
    return 1;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
  const xcb_window_t root = screens.data->root;
  const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
  const xcb_atom_t protocolsAtom = atom(c, "WM_PROTOCOLS");
  const xcb_atom_t pingAtom = atom(c, "_NET_WM_PING");
  // Qt answers to the root with the structure-notify mask.
  const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c);

  xcb_window_t window = XCB_WINDOW_NONE;
  while (window == XCB_WINDOW_NONE) {
    if (kill(pid, 0) != 0) return 0;
    window = findWindow(c, root, uint32_t(pid), pidAtom, protocolsAtom, pingAtom);
    if (window == XCB_WINDOW_NONE) {
      struct timespec pause{0, 50 * 1000 * 1000};
      nanosleep(&pause, nullptr);
    }
  }

  std::map<uint32_t, long long> outstanding;  // ping number → sent at
  uint32_t next = 1;
  long long nextPingAt = monotonicMs();
  std::string size = "?";
  for (;;) {
    const long long now = monotonicMs();
    if (now >= nextPingAt) {
      if (kill(pid, 0) != 0) break;
      // One ping at a time: a stall shows as one long answer, not a pile of queued ones.
      if (outstanding.empty()) {
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        if (!geometry) break;  // the window went
        size = std::to_string(geometry->width) + "x" + std::to_string(geometry->height);
        free(geometry);
        xcb_client_message_event_t ping{};
        ping.response_type = XCB_CLIENT_MESSAGE;
        ping.format = 32;
        ping.window = window;
        ping.type = protocolsAtom;
        ping.data.data32[0] = pingAtom;
        ping.data.data32[1] = next;
        ping.data.data32[2] = window;
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ping));
        xcb_flush(c);
        outstanding[next++] = now;
      } else if (now - outstanding.begin()->second > 5000) {
        printf("ping %lld %d %s\n", outstanding.begin()->second, 5000, size.c_str());
        outstanding.clear();
      }
      nextPingAt = now + 20;
    }
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    poll(&fd, 1, 5);
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
      if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
        const auto* answer = reinterpret_cast<xcb_client_message_event_t*>(event);
        if (answer->data.data32[0] == pingAtom && answer->data.data32[2] == window) {
          auto it = outstanding.find(answer->data.data32[1]);
          if (it != outstanding.end()) {
            printf("ping %lld %lld %s\n", it->second, monotonicMs() - it->second, size.c_str());
            fflush(stdout);
            outstanding.erase(it);
          }
        }
      }
      free(event);
    }
    if (xcb_connection_has_error(c)) break;
  }
  xcb_disconnect(c);
  return 0;
}
