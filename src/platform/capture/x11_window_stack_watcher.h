#pragma once

#include <functional>
#include <memory>
#include <thread>

// Tells when the desktop's windows change place or order: the window manager's stacking list
// (_NET_CLIENT_LIST_STACKING on the root) changing, or a top-level window moving, resizing or
// restacking (ConfigureNotify of a root child). It watches on an X connection and a thread of its
// own and calls `changed` there (never on the interface thread), at most once per interval: a
// burst of changes (a window dragged across the screen) gives one call at once and one when the
// interval has passed, so that the last position is never missed.
class X11WindowStackWatcher {
 public:
  X11WindowStackWatcher() = default;
  ~X11WindowStackWatcher();
  X11WindowStackWatcher(const X11WindowStackWatcher&) = delete;
  X11WindowStackWatcher& operator=(const X11WindowStackWatcher&) = delete;

  // False (and nothing runs) without an X server. A second start while running does nothing.
  bool start(std::function<void()> changed, int minIntervalMs = 50);
  // No call of `changed` begins after this returns. From inside `changed` itself it only asks the
  // thread to end.
  void stop();
  bool isRunning() const { return m_thread.joinable(); }

 private:
  struct Private;
  static void run(std::shared_ptr<Private> d);

  std::shared_ptr<Private> m_private;
  std::thread m_thread;
};
