#pragma once

// What a CaptureStream shares with the backend its capture thread runs: the X server's
// (capture_stream.cpp) or the desktop portal's (portal/portal_capture_stream.cpp). Private to
// platform/capture.
#include "platform/capture/capture_stream.h"
#include "platform/foundation/scheduler.h"

#include <atomic>
#include <functional>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

struct CaptureStream::State {
  std::mutex mutex;
  std::condition_variable ended;
  CaptureContentFilter filter;
  bool filterChanged = true;
  CaptureStreamConfiguration configuration;
  SerialQueue* queue = nullptr;
  CaptureStream::FrameHandler handler;
  Completion onStoppedWithError;
  Completion stopCompletion;
  std::thread thread;
  bool threadFinished = true;
  int socket = -1;  // the capture connection's, while it is open

  std::atomic<bool> stopRequested{false};
  // Host time (CLOCK_MONOTONIC ns) before which every tick is still taken or counted once the
  // stop is asked for; 0: none, the stop ends the ticks at once.
  std::atomic<int64_t> stopAtNs{0};
  // The deadline of the last tick taken or counted as skipped (0: none yet).
  std::atomic<int64_t> lastTickNs{0};
  std::atomic<bool> running{false};
  std::atomic<bool> exclusionsDirty{true};
  std::atomic<int64_t> delivered{0};
  std::atomic<int64_t> late{0};
  std::atomic<int64_t> exhausted{0};
  std::atomic<int64_t> failed{0};
  std::atomic<int64_t> slowReads{0};

  void post(std::function<void()> task) {
    if (queue) queue->async(std::move(task));
    else Scheduler::main().async(std::move(task));
  }

  // Joins a capture thread that has said it is done; true when no thread is left.
  bool reap() {
    std::unique_lock lock(mutex);
    if (!thread.joinable()) return true;
    if (!threadFinished) return false;
    std::thread finished = std::move(thread);
    lock.unlock();
    finished.join();
    return true;
  }
};


// The capture threads' clock: absolute monotonic deadlines 1/fps apart.
namespace CaptureStreamTicks {

// The capture thread looks at the stop request at least this often while it waits for a tick.
inline constexpr int64_t kStopCheckNs = 20'000'000;

// How far the capture may fall behind and still take every tick. A read the X server answers
// after a few frame times (busy with another client, or starved of the processor by the encoder)
// is made good: the ticks it held up are taken back to back, each a real read of the screen as it
// is by then, and the stream is on time again within a period or two, so that one slow read
// costs the movie no frame. Up to 100 ms that is at most six frames at 60 fps (about the buffers
// a stream has), read in a few milliseconds each. A longer stall is one the viewer sees
// anyway: a burst of reads taken after it would only show the same moment under many ticks'
// stamps, so its ticks are skipped and counted instead.
inline constexpr int64_t kCatchUpNs = 100'000'000;


int64_t monotonicNs();
void sleepUntilNs(int64_t deadline);
// A fine timer slack and a short scheduling slice for the thread that takes the ticks.
void favourTickThread();

// The capture thread's loop: ticks at `fps` from now, on a favoured thread, until a stop is
// asked or `goOn` says no. Overdue ticks are taken at once, one after the other, while the stream
// is behind by less than the bound; beyond it every tick whose whole period has passed is skipped
// and counted (late), and the one whose period lasts is taken. Marks the first and last tick.
void runTicks(CaptureStream::State& state, int fps, const std::function<bool()>& goOn,
              const std::function<void(int64_t deadline)>& tick);

}  // namespace CaptureStreamTicks
