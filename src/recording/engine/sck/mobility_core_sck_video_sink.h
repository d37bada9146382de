#pragma once

#include "platform/capture/capture_stream.h"
#include "platform/media/media_time.h"
#include "platform/media/pixel_buffer.h"
#include "recording/engine/core/mobility_core_options.h"
#include "recording/engine/primitives/stream_frame_counts.h"
#include "recording/engine/sck/mobility_core_sck_engine.h"
#include "recording/engine/sck/pip/camera_pip_frame_order.h"

#include <atomic>
#include <deque>
#include <memory>
#include <optional>

class FrameImageContext;
class MCPauseTimeline;
class MCWriterBundle;
class MobilityCoreExclusionMonitor;
class RecordingExclusionMaskingController;
class SerialQueue;

// Receives one pipeline's frames: brings each to the writer's size and format, times it on the
// recording's clock, holds at most 32 in a queue (dropping the oldest) and appends them whenever
// the writer's video input is ready. A frame that already fits is not copied: the stream's own
// shared-memory buffer is handed on and goes back to the stream once the writer is done with it.
// Everything runs on `queue`.
class MobilityCoreSCKEngine::VideoSink : public std::enable_shared_from_this<MobilityCoreSCKEngine::VideoSink> {
 public:
  VideoSink(std::shared_ptr<MCWriterBundle> writer, MediaTime t0Host, int expectedW, int expectedH, SerialQueue* queue,
            const MobilityCoreOptions& options, std::optional<quint32> displayID, bool regionDiagnosticsEnabled,
            MCPauseTimeline* pauseTimeline, MobilityCoreExclusionMonitor* exclusionMonitor,
            const std::atomic<int64_t>* stopHostNs = nullptr);
  ~VideoSink();

  void start();
  // One of several displays' files: the camera goes in only while the bubble is on its display.
  // Before the stream starts.
  void keepInsetToItsDisplay() {
    if (displayID) m_pipOrder.keepInsetToDisplay(*displayID);
  }
  // The stream's output callback (on `queue`).
  void handleFrame(const CaptureFrame& frame);
  void enqueueFrame(const PixelBuffer& buffer, MediaTime time);
  void drainPendingFrames();
  void flush();
  void checkHealth();
  void stopTimers();
  // Once the stream has stopped (on `queue`): when the last ticks before the stop brought no
  // frame, the last picture is written again at the last of them, so that the picture reaches
  // the stop as the sound does. `streamLastTickNs`: the last tick the stream took or counted.
  void holdLastPictureToStop(int64_t streamLastTickNs);
  // The tick it was held to, once it was (read after the stream and the queue went idle).
  std::optional<HeldEndTick> heldEnd() const;

  const std::shared_ptr<MCWriterBundle> writer;
  const MediaTime t0Host;
  const int expectedW;
  const int expectedH;
  SerialQueue* const queue;
  const MobilityCoreOptions options;
  const std::optional<quint32> displayID;
  const bool regionDiagnosticsEnabled;
  MCPauseTimeline* const pauseTimeline;
  MobilityCoreExclusionMonitor* const exclusionMonitor;
  // Host time the stop ended the recording at (0 while recording; none: never cut).
  const std::atomic<int64_t>* const stopHostNs;
  std::shared_ptr<RecordingExclusionMaskingController> exclusionMasking;

  std::atomic<qint64> frameCount{0};
  std::atomic<qint64> droppedFrames{0};  // of them refusedFrames: those the writer did not take
  std::atomic<qint64> droppedPictures{0};  // of them, distinct pictures a full queue let go
  std::atomic<qint64> refusedFrames{0};
  // The most frames that waited here at once: beyond one, the writer's own queue was full and
  // these still hold the capture's buffers.
  std::atomic<int> peakPendingFrames{0};
  std::atomic<qint64> mismatchDroppedFrames{0};
  // Frames that came while the recording was paused: ticks that are not the movie's.
  std::atomic<qint64> pausedFrames{0};
  // Frames captured at or after the stop: not the movie's ticks either.
  std::atomic<qint64> afterStopFrames{0};
  int pendingCount() const { return int(m_pending.size()); }  // on `queue`
  std::vector<MediaTime> pendingTimes() const;  // on `queue`
  static constexpr int maxPendingFrames = 32;

 private:
  std::unique_ptr<FrameImageContext> m_ciContext;
  bool m_loggedRegionFirstFrameDiagnostics = false;
  bool m_loggedFrameCorrection = false;
  bool m_writerFailed = false;
  MediaTime m_lastPTS;
  // The last frame taken in (host time of its tick) and the last one queued, with its time.
  int64_t m_lastFrameHostNs = 0;
  PixelBuffer m_lastQueued;
  MediaTime m_lastQueuedTime;
  std::atomic<bool> m_heldToStop{false};
  std::atomic<qint64> m_heldCounted{0};
  std::atomic<qint64> m_heldUncounted{0};
  MediaTime movieTime(MediaTime host, MediaTime paused) const;
  struct PendingFrame {
    PixelBuffer buffer;
    MediaTime time;
  };
  std::deque<PendingFrame> m_pending;
  CameraPiPFrameOrder m_pipOrder;  // frames leave in the order they came, composited or not
  std::atomic<quint64> m_healthGeneration{0};
  void appendLoop(bool fromFlush);
  void scheduleHealth(quint64 generation);
};
