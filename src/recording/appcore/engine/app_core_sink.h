#pragma once

#include "platform/capture/capture_stream.h"
#include "platform/media/audio_sample_buffer.h"
#include "platform/media/media_time.h"
#include "platform/media/pixel_buffer.h"
#include "recording/engine/core/mobility_core_options.h"
#include "recording/engine/primitives/stream_frame_counts.h"
#include "recording/engine/sck/pip/camera_pip_frame_order.h"

#include <QUrl>
#include <atomic>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class AppCoreAppAudioSampleProcessor;
class FrameImageContext;
class MCAudioFeeder;
class MCPauseTimeline;
class MCWriterBundle;
class RecordingExclusionMaskingController;
class SerialQueue;

// The stream output of one AppCore pipeline. Each frame that arrives while not paused is brought
// to the writer's size in BGRA, timed on the file's own clock (zero at the anchor, pauses left
// out, always at least 1/600 s after the frame before) and queued; the writer's video input takes
// frames from the queue whenever it is ready, and at most 32 wait (the oldest goes first). A frame
// that already fits is handed on without a copy: the stream's pooled buffer goes back to it once
// the writer is done. The screen's sound of a display pipeline goes through the application-audio
// processor into the application-audio track. Frames live on `videoQueue`, sound on `audioQueue`.
class AppCoreSink : public std::enable_shared_from_this<AppCoreSink> {
 public:
  struct Request {
    std::shared_ptr<MCWriterBundle> writer;
    MediaTime t0Host;
    int expectedW = 0;
    int expectedH = 0;
    SerialQueue* videoQueue = nullptr;
    SerialQueue* audioQueue = nullptr;
    std::shared_ptr<MCAudioFeeder> appAudioFeeder;
    MobilityCoreOptions options;
    std::optional<quint32> displayID;
    bool processScreenCaptureAppAudio = false;
    std::shared_ptr<RecordingExclusionMaskingController> exclusionMasking;
    MCPauseTimeline* pauseTimeline = nullptr;
  };

  explicit AppCoreSink(const Request& request);
  ~AppCoreSink();

  // Once, after the file was announced and before the stream starts.
  void start();
  // One of several displays' files: the camera goes in only while the bubble is on its display.
  // Before the stream starts.
  void keepInsetToItsDisplay() {
    if (displayID) m_pipOrder.keepInsetToDisplay(*displayID);
  }
  // The stream's outputs: frames on `videoQueue`, the screen's sound on `audioQueue`.
  void handleFrame(const CaptureFrame& frame);
  void handleAudioSample(const AudioSampleBuffer& buffer);
  // Queue entries, on `videoQueue`.
  void enqueueFrame(const PixelBuffer& buffer, MediaTime time);
  void drainPendingFrames();
  void flush();
  void checkHealth();
  // Moves time zero to `anchor`; before the stream starts, on `videoQueue`.
  void rebase(MediaTime anchor) { t0Host = anchor; }
  // The same for the screen's sound, on `audioQueue`: it may already be recording, and nothing
  // captured before the anchor is kept.
  void anchorSound(MediaTime anchor) { m_soundAnchor = anchor; }
  // Ends the health checks and the window scan (the recording is over).
  void stopMonitoring();
  // After the pipeline finished the writer: whether the file is complete and not empty.
  bool finish();
  // Once the stream has stopped (on `videoQueue`): when the last ticks before the stop brought no
  // frame, the last picture is written again at the last of them, so that the picture reaches
  // the stop as the sound does. `streamLastTickNs`: the last tick the stream took or counted.
  void holdLastPictureToStop(int64_t streamLastTickNs);
  // The tick it was held to, once it was (read after the stream and the queue went idle).
  std::optional<HeldEndTick> heldEnd() const;

  // The time a frame presented at `presentation` is written at (timescale 600).
  static MediaTime frameTime(MediaTime presentation, MediaTime t0Host, MediaTime totalPaused, MediaTime lastPTS);

  const std::shared_ptr<MCWriterBundle> writer;
  // Time zero of the file; moved only before the stream starts (rebase).
  MediaTime t0Host;
  const int expectedW;
  const int expectedH;
  SerialQueue* const videoQueue;
  SerialQueue* const audioQueue;
  const std::shared_ptr<MCAudioFeeder> appAudioFeeder;
  const MobilityCoreOptions options;
  const std::optional<quint32> displayID;
  const bool processScreenCaptureAppAudio;
  const std::shared_ptr<RecordingExclusionMaskingController> exclusionMasking;
  MCPauseTimeline* const pauseTimeline;

  // Host time the stop cut the screen's sound at (0 while recording).
  std::atomic<int64_t> soundEndNs{0};
  std::atomic<qint64> frameCount{0};
  std::atomic<qint64> droppedFrames{0};  // of them refusedFrames: those the writer did not take
  std::atomic<qint64> droppedPictures{0};  // of them, distinct pictures a full queue let go
  std::atomic<qint64> refusedFrames{0};
  std::atomic<qint64> mismatchDroppedFrames{0};
  // Frames that came while the recording was paused: ticks that are not the movie's.
  std::atomic<qint64> pausedFrames{0};
  // Frames captured at or after the stop: not the movie's ticks either.
  std::atomic<qint64> afterStopFrames{0};
  static constexpr int maxPendingFrames = 32;
  // On `videoQueue`.
  int pendingCount() const { return int(m_pending.size()); }
  std::vector<MediaTime> pendingTimes() const;
  bool isHealthMonitorRunning() const { return m_healthGeneration.load() != 0; }
  AppCoreAppAudioSampleProcessor* appAudioSampleProcessor() const { return m_appAudioSampleProcessor.get(); }

 private:
  void appendLoop(bool fromFlush);
  void scheduleHealth(quint64 generation);

  std::unique_ptr<FrameImageContext> m_ciContext;
  std::unique_ptr<AppCoreAppAudioSampleProcessor> m_appAudioSampleProcessor;  // audio queue
  bool m_loggedFrameCorrection = false;
  bool m_started = false;
  bool m_writerFailed = false;
  std::optional<MediaTime> m_soundAnchor;  // audio queue; none until the anchor is set
  MediaTime m_lastPTS;
  // The last frame taken in (host time of its tick) and the last one queued, with its time.
  int64_t m_lastFrameHostNs = 0;
  PixelBuffer m_lastQueued;
  MediaTime m_lastQueuedTime;
  std::atomic<bool> m_heldToStop{false};
  std::atomic<qint64> m_heldCounted{0};
  std::atomic<qint64> m_heldUncounted{0};
  struct PendingFrame {
    PixelBuffer buffer;
    MediaTime time;
  };
  std::deque<PendingFrame> m_pending;
  CameraPiPFrameOrder m_pipOrder;  // frames leave in the order they came, composited or not
  std::atomic<quint64> m_healthGeneration{0};
};
