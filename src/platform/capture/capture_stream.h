#pragma once

#include "platform/capture/shareable_content.h"
#include "platform/media/pixel_buffer.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class SerialQueue;

// What a stream captures and what it leaves out. A display filter captures a display (or a
// region of it, see CaptureStreamConfiguration::sourceRect) and paints out the windows of the
// excluded applications and the excluded windows; the application's own capture-excluded windows
// (CaptureExclusionRegistry) are always painted out. A window filter captures one window's own
// pixels, wherever it is and whatever covers it.
struct CaptureContentFilter {
  enum class Kind { display, window };
  Kind kind = Kind::display;
  ShareableDisplay display;
  ShareableWindow window;
  QList<ShareableApplication> excludedApplications;
  QList<quint32> excludedWindows;
  bool includeMenuBar = true;  // kept for callers; top panels are left out through the applications

  static CaptureContentFilter forDisplay(const ShareableDisplay& display,
                                         const QList<ShareableApplication>& excludedApplications = {},
                                         const QList<quint32>& excludedWindows = {});
  static CaptureContentFilter forWindow(const ShareableWindow& window);
};

struct CaptureStreamConfiguration {
  int fps = 30;           // frames per second, 1…120
  int queueDepth = 8;     // frames that may be with the consumer at once, 1…16
  bool showsCursor = true;
  // Display filters only: the part of the display to capture, display-local pixels. Clipped to
  // the display; one that misses the display fails the start.
  std::optional<QRectF> sourceRect;
};

// One frame of a stream, as the consumer receives it.
struct CaptureFrame {
  // Values as the frame-info status of a capture stream: 5 means the stream stopped.
  enum class Status { complete = 0, idle = 1, blank = 2, suspended = 3, started = 4, stopped = 5 };

  // BGRA pixels stamped with the time of the tick that read them (host clock, ticks 1/fps
  // apart); none when stopped.
  VideoSampleBuffer sample;
  Status status = Status::complete;
  std::optional<QRectF> contentRect;  // the captured content within the frame, pixels
  std::optional<double> scaleFactor;
  std::optional<int> orientation;     // never set on X11: frames are upright
};

// A stream of frames from the X server: one capture thread with its own connection, paced by
// absolute monotonic deadlines at 1/fps. Each tick reads the display rectangle (or the window's
// Composite pixmap) through shared memory straight into one of queueDepth buffers, which reach
// the consumer uncopied. Ticks held up by a slow read are taken back to back as soon as it ends,
// while the stream is less than 100 ms behind; a tick that finds every buffer still with the
// consumer is skipped and counted, as is one a longer stall made late and one whose read failed.
// Every tick is either delivered or skipped. Frames go to the consumer's serial queue in order.
//
// In a Wayland session the same ticks take their frames from the desktop's ScreenCast stream of
// the target instead (the target's sharedStream, capture_share.h, else a share asked for at the
// start): each tick delivers the newest picture the desktop sent, and a still screen, whose
// desktop sends nothing new, repeats the last one, so that the movie keeps its frame rate and
// every tick is still a frame. A region is cut from its display's picture. What the desktop
// shows is recorded as it is: excluded windows cannot be painted out there
// (CaptureShare::leavesWindowsOut). The desktop ending the share ends the stream, with its reason.
//
// Nothing here blocks the calling thread: start, stop and filter updates return at once and
// complete on the consumer's queue. Destroying a stream stops it, waiting a bounded time.
class CaptureStream {
 public:
  using FrameHandler = std::function<void(const CaptureFrame& frame)>;
  // Empty text: success.
  using Completion = std::function<void(const QString& error)>;

  CaptureStream(const CaptureContentFilter& filter, const CaptureStreamConfiguration& configuration);
  ~CaptureStream();
  CaptureStream(const CaptureStream&) = delete;
  CaptureStream& operator=(const CaptureStream&) = delete;

  // Where frames go. Set before starting; the queue must outlive the stream.
  void addStreamOutput(SerialQueue* queue, FrameHandler handler);
  // Called (on the consumer's queue) when the stream ends by itself, e.g. its window closed.
  void setStopHandler(Completion onStoppedWithError);

  // Connects and checks the target on the capture thread; the completion runs on the consumer's
  // queue before the first frame. On failure the capture thread has ended.
  void startCapture(Completion completion);
  // Ends the capture: the last frame delivered is a stopped-status frame, then the completion.
  // With `ticksBeforeNs` (host clock), the ticks due before that instant are still taken (or
  // counted as skipped) first, however far behind the stream runs; an instant in the past, as a
  // recording's stop gives, holds the stop up only as long as catching up takes.
  void stopCapture(Completion completion, int64_t ticksBeforeNs = 0);
  // Takes effect from the next tick.
  void updateContentFilter(const CaptureContentFilter& filter);

  bool isRunning() const;
  int64_t deliveredFrames() const;
  int64_t lateTicks() const;
  int64_t poolExhaustedTicks() const;
  int64_t failedTicks() const;
  // Ticks whose read the X server answered only after a frame's time (a busy or starved
  // server): what holds up the ticks after them, which are caught up or, after a long stall, late.
  int64_t slowReads() const;
  // Ticks that delivered no frame: late, every buffer busy, or the read failed.
  int64_t skippedTicks() const;
  // The time of the last tick taken or counted as skipped (host clock ns; 0 before the first).
  int64_t lastTickNs() const;
  // The first of this stream's ticks at or after `ns` (host clock): the end of the tick that
  // `ns` falls in, where that tick's picture ends. `ns` itself before the first tick.
  int64_t tickBoundaryFromNs(int64_t ns) const;

  struct State;

 private:
  std::shared_ptr<State> m_state;
};
