#include "platform/capture/x11_window_stack_watcher.h"

#include "platform/capture/xcb_reply.h"
#include "platform/foundation/log.h"

#include <xcb/xcb.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

struct X11WindowStackWatcher::Private {
  xcb_connection_t* connection = nullptr;
  xcb_window_t root = XCB_WINDOW_NONE;
  xcb_atom_t stacking = XCB_ATOM_NONE;
  int wake = -1;
  int intervalMs = 50;
  std::function<void()> changed;
  std::atomic<bool> alive{true};

  ~Private() {
    if (connection) xcb_disconnect(connection);
    if (wake >= 0) ::close(wake);
  }
};

X11WindowStackWatcher::~X11WindowStackWatcher() { stop(); }

bool X11WindowStackWatcher::start(std::function<void()> changed, int minIntervalMs) {
  if (isRunning()) return true;
  auto d = std::make_shared<Private>();
  d->changed = std::move(changed);
  d->intervalMs = std::max(1, minIntervalMs);
  int screenNumber = 0;
  d->connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(d->connection)) {
    qlog(QStringLiteral("⚠️ X11WindowStackWatcher: no connection to the X server"));
    return false;
  }
  xcb_connection_t* c = d->connection;
  auto screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
  if (!screens.data) return false;
  d->root = screens.data->root;
  static const char kStacking[] = "_NET_CLIENT_LIST_STACKING";
  quillora::xcb::Reply<xcb_intern_atom_reply_t> atom(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(kStacking)), kStacking), nullptr));
  if (atom) d->stacking = atom->atom;
  // Selecting on the root adds to what other clients selected there: each connection has its own mask.
  const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, d->root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c);
  d->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (d->wake < 0) return false;
  m_private = d;
  m_thread = std::thread([d] { run(d); });
  return true;
}

void X11WindowStackWatcher::stop() {
  if (!m_thread.joinable()) return;
  m_private->alive.store(false);
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(m_private->wake, &one, sizeof one);
  if (m_thread.get_id() == std::this_thread::get_id()) {
    // Asked from inside `changed`: the thread ends once the call returns and keeps its own state.
    m_thread.detach();
  } else {
    m_thread.join();
  }
  m_private.reset();
}

void X11WindowStackWatcher::run(std::shared_ptr<Private> d) {
  using Clock = std::chrono::steady_clock;
  xcb_connection_t* c = d->connection;
  bool pending = false;
  Clock::time_point lastCall = Clock::now() - std::chrono::hours(1);
  while (d->alive.load()) {
    if (xcb_connection_has_error(c)) return;
    int timeout = -1;
    if (pending) {
      const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastCall).count();
      if (since >= d->intervalMs) {
        pending = false;
        lastCall = Clock::now();
        if (d->changed) d->changed();
        continue;
      }
      timeout = int(d->intervalMs - since);
    }
    xcb_generic_event_t* event = xcb_poll_for_queued_event(c);
    if (!event) {
      pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {d->wake, POLLIN, 0}};
      if (::poll(fds, 2, timeout) < 0 && errno != EINTR) return;
      if (fds[1].revents & POLLIN) return;
      event = xcb_poll_for_event(c);
    }
    for (; event; event = xcb_poll_for_event(c)) {
      switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
          const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
          if (notify->window == d->root && notify->atom == d->stacking) pending = true;
          break;
        }
        case XCB_CONFIGURE_NOTIFY: {
          // With substructure notification on the root, `event` is the root for its children only.
          const auto* notify = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
          if (notify->event == d->root && notify->window != d->root) pending = true;
          break;
        }
        default:
          break;
      }
      std::free(event);
    }
  }
}
