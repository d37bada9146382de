#pragma once

#include <QPoint>
#include <QtGlobal>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

// Where the pointer is, which buttons go down anywhere on the desktop, and whether a compositing
// manager runs, on a connection and thread of its own, so that the interface thread never asks
// the X server per frame.
//
// XInput 2 raw motion on the root only marks the position stale; the thread then asks the
// server for it (QueryPointer) at most once per interval and publishes it atomically. A warped
// pointer sends no raw motion, so a resting pointer is also looked at four times a second. Raw button
// presses are reported without grabbing anything: buttons 1 to 3 and 8 up as clicks, 4 to 7 as
// scroll-wheel notches, and a new pointer position as a move. The compositing manager is the owner of the "_NET_WM_CM_S<n>" selection,
// watched through XFixes. Callbacks run on the main thread (Scheduler::main()), never after
// stop() returned.
class X11PointerMonitor {
 public:
  struct Callbacks {
    std::function<void()> clicked;
    std::function<void()> scrolled;
    std::function<void(bool present)> compositingChanged;  // at start, then on every change
    std::function<void()> moved;  // the published position changed
  };

  X11PointerMonitor() = default;
  ~X11PointerMonitor();
  X11PointerMonitor(const X11PointerMonitor&) = delete;
  X11PointerMonitor& operator=(const X11PointerMonitor&) = delete;

  // False (and nothing runs) without an X server or XInput 2.
  bool start(Callbacks callbacks, int intervalMs = 16);
  void stop();
  bool isRunning() const { return m_thread.joinable(); }

  // The pointer in root pixels, as last published; none before the first answer.
  std::optional<QPoint> position() const;
  bool compositingManagerPresent() const { return m_compositing.load(); }

 private:
  struct Private;
  void run(std::shared_ptr<Private> d);

  std::shared_ptr<Private> m_private;
  std::thread m_thread;
  std::atomic<quint64> m_position{0};  // bit 63: known; x and y as signed 16-bit values
  std::atomic<bool> m_compositing{false};
};
