// A managed window of one solid colour, owned by a process of its own, for capture tests that
// need another application's window: the X server paints it, so it never lags behind.
//
//   quillora_test_colour_window RRGGBB X Y WIDTH HEIGHT WM_CLASS
//
// Prints "ready <window id>" once the window is mapped, then lives until it is terminated; on
// SIGTERM it gives the window back to the window manager before it ends (see withdraw()).
#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

int g_stopPipe[2] = {-1, -1};

void askStop(int) {
  const char byte = 1;
  const ssize_t written = write(g_stopPipe[1], &byte, 1);  // a full pipe already holds a stop
  (void)written;
}

int64_t monotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

// Whether the window manager still holds the window: WM_STATE is there and not Withdrawn (0).
bool managed(xcb_connection_t* c, xcb_window_t window, xcb_atom_t wmState) {
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, wmState, wmState, 0, 1), nullptr);
  const bool held = reply && xcb_get_property_value_length(reply) >= 4 &&
                    *static_cast<const uint32_t*>(xcb_get_property_value(reply)) != 0;
  std::free(reply);
  return held;
}

// Withdraws the window as a client must (unmapped, and a synthetic UnmapNotify for a reparenting
// window manager) and waits, a few seconds at most, until the window manager has let go of it.
// Once this process ends the server hands its window ids to the next client that connects, and
// a window manager still unmanaging the old window would move, resize or reparent the next
// test's window of the same id.
void withdraw(xcb_connection_t* c, xcb_window_t window, xcb_window_t root) {
  const xcb_atom_t wmState = internAtom(c, "WM_STATE");
  const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
  const bool wasManaged = managed(c, window, wmState);
  xcb_unmap_window(c, window);
  xcb_unmap_notify_event_t unmapped{};
  unmapped.response_type = XCB_UNMAP_NOTIFY;
  unmapped.event = root;
  unmapped.window = window;
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&unmapped));
  xcb_flush(c);
  if (!wasManaged) return;
  const int64_t deadline = monotonicMs() + 4000;
  while (monotonicMs() < deadline && !xcb_connection_has_error(c)) {
    bool changed = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
      if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
          reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == wmState)
        changed = true;
      std::free(event);
    }
    if (changed && !managed(c, window, wmState)) return;
    pollfd x{xcb_get_file_descriptor(c), POLLIN, 0};
    poll(&x, 1, int(std::max<int64_t>(1, deadline - monotonicMs())));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: %s RRGGBB X Y WIDTH HEIGHT WM_CLASS\n", argv[0]);
    return 2;
  }
  const uint32_t colour = uint32_t(std::strtoul(argv[1], nullptr, 16));
  const int x = std::atoi(argv[2]), y = std::atoi(argv[3]), width = std::atoi(argv[4]), height = std::atoi(argv[5]);
  const std::string windowClass = argv[6];

  if (pipe(g_stopPipe) != 0) return 1;
  struct sigaction stop {};
  stop.sa_handler = askStop;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTERM, &stop, nullptr);

  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 1;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t window = xcb_generate_id(c);
  const uint32_t values[] = {colour, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, int16_t(x), int16_t(y), uint16_t(width),
                    uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  // WM_CLASS: instance and class, each NUL-terminated.
  const std::string classValue = windowClass + '\0' + windowClass + '\0';
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      uint32_t(classValue.size()), classValue.data());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      uint32_t(windowClass.size()), windowClass.data());
  const uint32_t pid = uint32_t(getpid());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, internAtom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
  // WM_NORMAL_HINTS with the user's position and size, so the window manager keeps them.
  uint32_t hints[18] = {};
  hints[0] = 1 | 2;  // USPosition | USSize
  hints[1] = uint32_t(x);
  hints[2] = uint32_t(y);
  hints[3] = uint32_t(width);
  hints[4] = uint32_t(height);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
  xcb_map_window(c, window);
  xcb_flush(c);
  bool announced = false;
  while (!xcb_connection_has_error(c)) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
      if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && !announced) {
        std::printf("ready %u\n", window);
        std::fflush(stdout);
        announced = true;
      }
      std::free(event);
    }
    pollfd watched[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {g_stopPipe[0], POLLIN, 0}};
    if (poll(watched, 2, -1) < 0 && errno != EINTR) break;
    if (watched[1].revents & POLLIN) {
      withdraw(c, window, screen->root);
      break;
    }
  }
  xcb_disconnect(c);
  return 0;
}
