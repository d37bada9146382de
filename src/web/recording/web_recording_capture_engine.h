#pragma once

#include "platform/media/media_time.h"
#include "platform/media/pixel_buffer.h"
#include "recording/engine/core/capture_engine_backend.h"
#include "recording/engine/core/engine_failure.h"
#include "recording/engine/core/mobility_core_options.h"
#include "recording/engine/mobility_core_state.h"
#include "recording/engine/primitives/mc_pause_timeline.h"
#include "recording/manager/web_recording_tab_recording_coordinator.h"
#include "web/recording/capture/web_recording_mic_coordinator.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MCAudioFeeder;
class MCWriterBundle;
class MobilityCoreCaptureEngineDelegate;
class QTimer;
class SerialQueue;
class WebRecordingCaptureSessionProviding;
class WebViewWindowFrames;

// Records what one tab's web view shows into one movie: on each tick of its frame clock (its
// own, or a window's shared pump) the view is grabbed on the interface thread within the
// process's grab budget, drawn on the capture queue into a frame of the size fixed at the start
// and appended with a host-clock time; microphone buffers come from the window's microphone
// coordinator. The capture queue owns all recording state; the interface thread never waits for
// it. Completions run on the interface thread.
class WebRecordingCaptureEngine final : public WebRecordingMicSampleConsumer,
                                        public std::enable_shared_from_this<WebRecordingCaptureEngine> {
 public:
  using StartCompletion = std::function<void(const std::optional<EngineFailure>& failure)>;

  static std::shared_ptr<WebRecordingCaptureEngine> make();
  ~WebRecordingCaptureEngine() override;

  // Makes the capture facade build this recorder for its web-tab mode.
  static void installFactory();

  static constexpr int maxPendingMicBuffers = 64;
  static constexpr int maxConsecutiveSnapshotFailures = 5;
  // How long a stop waits for the sound captured up to it before finishing without the rest.
  static constexpr int micDrainLimitMs = 3000;

  // Set before the start, on the interface thread.
  MobilityCoreOptions options;
  void setDelegate(MobilityCoreCaptureEngineDelegate* delegate) { m_delegate = delegate; }
  void setSessionProvider(WebRecordingCaptureSessionProviding* provider) { m_sessionProvider = provider; }
  // The output folder's free space (tests stand in a small volume); default: the volume's.
  std::function<std::optional<qint64>(const QUrl& folder)> availableCapacity;
  // Microphone access for a recording with sound; default: the platform's answer.
  WebRecordingMicCoordinator::Authorizer micAuthorizer;

  // Interface thread. Fails with the start's error; a start while not idle succeeds at once and
  // changes nothing. Without an external pump the engine's own clock starts afterwards.
  void start(const QUuid& tabID, bool includeAudio, const std::optional<QString>& tabTitle,
             std::shared_ptr<WebRecordingMicCoordinator> micCoordinator, bool usesExternalFramePump,
             StartCompletion completion);
  // Interface thread: the engine's own frame clock, at most 120 ticks a second.
  void startDisplayLink();
  // From any thread: acquire at most one frame.
  void captureTick();
  void pauseRecording(std::function<void(bool)> answer);
  void resumeRecording(std::function<void(bool)> answer);
  // Completion once nothing is left to write (verification may still run).
  void stop(std::function<void()> completion);
  void stopAndReturnOutputURL(std::function<void(const std::optional<QUrl>&)> completion);

  MobilityCoreState state() const { return m_state.load(); }
  qint64 totalFramesIn() const { return m_totalFramesIn.load(); }
  bool hasFinalizingWork() const { return m_hasFinalizingWork.load(); }
  bool usesLayerRenderFallback() const { return m_useLayerRenderFallbackFlag.load(); }
  // Frames the fallback read from the browser window's own pixels (the rest were drawn or grabbed).
  qint64 windowFramesIn() const;
  // Called once on the capture queue after a finished file's verification was reported.
  std::function<void()> onFinalizingWorkCompleted;
  // Called once on the interface thread when the movie could no longer be written (a full disk,
  // a folder that went away), with the reason in the user's words. Its stop keeps what was
  // written before the failure (the movie's whole fragments) and answers that file, or no URL
  // when there was not one whole fragment (the file is then removed).
  std::function<void(const QString& reason)> onWriterFailed;
  bool writerFailed() const { return m_writerFailed.load(); }
  // After a stop of a movie that could no longer be written: why, and how much was kept (none
  // when it ran to its stop or nothing was kept).
  std::optional<WebRecordingCutShort> cutShort() const;

  // The sentence a window shows for a movie that could not be written: `writerError` is the
  // writer's own text, `diskFull` whether the volume has no room left, `keepsPart` whether what
  // was written before is kept.
  static QString writeFailureText(const QString& writerError, bool diskFull, bool keepsPart);

  SerialQueue& captureQueue() { return *m_captureQueue; }

  // WebRecordingMicSampleConsumer (capture queue).
  std::optional<QUuid> micConsumerTabID() const override { return m_lockedTabID; }
  SerialQueue* micConsumerQueue() override { return m_captureQueue.get(); }
  void consumeMicSampleBuffer(const AudioSampleBuffer& buffer) override;

  // "Quillora_webRecording_" + (cleaned title + "_") + UTC date with "-" for ":" + extension.
  static QString outputFileName(const std::optional<QString>& tabTitle, MobilityCoreContainer container,
                                const QDateTime& nowUTC);

 private:
  WebRecordingCaptureEngine();
  struct ViewLookup {
    bool found = false;
    int width = 0;
    int height = 0;
  };
  std::optional<EngineFailure> runStart(const QUuid& tabID, bool includeAudio, const std::optional<QString>& tabTitle,
                                        std::shared_ptr<WebRecordingMicCoordinator> micCoordinator,
                                        const ViewLookup& view);
  std::optional<EngineFailure> preflight(bool includeAudio);
  void tickOnQueue();
  void takeSnapshotOnMain(const QUuid& tabID, int width, int height, bool layerRender, double frameInterval);
  void handleSnapshotResult(const QImage& image, bool failed);
  void handleLayerRenderResult(const PixelBuffer& buffer);
  void appendVideoFrame(const PixelBuffer& buffer);
  // Capture queue: true (and the failure reported once) when the writer gave up.
  bool checkWriterFailed();
  void runStop(std::function<void()> resume);
  void recordMicrophoneSample(const AudioSampleBuffer& buffer);
  void endMicrophoneDrain();
  void finishStop(std::function<void()> resume);
  void closeWriter(std::shared_ptr<MCWriterBundle> bundle, std::shared_ptr<MCAudioFeeder> feeder, QUrl url,
                   bool recordedAudio, std::function<void()> resume, int attemptsLeft);
  void finalizeInBackground(std::shared_ptr<MCWriterBundle> bundle, QUrl url, bool recordedAudio,
                            std::function<void()> resume);
  void resetCaptureState();
  void setState(MobilityCoreState state);
  void reportFileStarted(const QUrl& url);
  void reportFileFinalized(const QUrl& url, bool success, const std::optional<MobilityCoreError>& error);
  void stopDisplayLink();

  MobilityCoreCaptureEngineDelegate* m_delegate = nullptr;
  WebRecordingCaptureSessionProviding* m_sessionProvider = nullptr;
  std::atomic<MobilityCoreState> m_state{MobilityCoreState::idle};
  std::atomic<qint64> m_totalFramesIn{0};
  std::atomic<bool> m_hasFinalizingWork{false};
  std::atomic<bool> m_useLayerRenderFallbackFlag{false};
  std::atomic<bool> m_writerFailed{false};
  std::unique_ptr<SerialQueue> m_captureQueue;
  std::unique_ptr<SerialQueue> m_audioQ;
  QPointer<QTimer> m_displayLink;  // interface thread

  // Capture queue.
  std::optional<QUuid> m_lockedTabID;
  int m_lockedCaptureWidth = 0;
  int m_lockedCaptureHeight = 0;
  std::optional<QUrl> m_outputURL;
  // The file a stop kept of a recording cut short; set on the capture queue before the stop's
  // completion is posted.
  std::optional<QUrl> m_keptPartialURL;
  // Set on the capture queue when the writer fails, before anything of the stop is posted.
  std::optional<WebRecordingCutShort> m_cutShort;
  // Where a stop finished the movie: its folder may have been moved while it recorded. Set like
  // m_keptPartialURL.
  std::optional<QUrl> m_finishedURL;
  std::shared_ptr<MCWriterBundle> m_writerBundle;
  std::shared_ptr<MCAudioFeeder> m_audioFeeder;
  bool m_recordsAudio = false;
  std::shared_ptr<WebRecordingMicCoordinator> m_micCoordinator;
  std::shared_ptr<WebRecordingMicCoordinator> m_ownedMicCoordinator;
  MCPauseTimeline m_pauseTimeline;
  MediaTime m_recordingT0Host = MediaTime::zero();
  bool m_writerStarted = false;
  std::optional<MediaTime> m_lastVideoTime;
  PixelBuffer m_lastVideoFrame;
  // The movie time the picture runs to: the stop, or the start of the pause it came in.
  std::optional<MediaTime> m_closingVideoTime;
  // Between a stop and the arrival of the sound captured up to it (bounded by micDrainLimitMs).
  bool m_drainingMicAtStop = false;
  MediaTime m_micStopHost = MediaTime::zero();
  quint64 m_drainGeneration = 0;
  std::vector<std::function<void()>> m_stopWaiters;
  std::deque<AudioSampleBuffer> m_pendingMicBuffers;
  int32_t m_frameRate = 30;  // pictures are stamped on its grid
  double m_targetFrameInterval = 1.0 / 30.0;
  std::atomic<double> m_targetFrameIntervalShared{1.0 / 30.0};
  bool m_snapshotInFlight = false;
  int m_consecutiveSnapshotFailures = 0;
  bool m_useLayerRenderFallback = false;
  std::unique_ptr<PixelBufferPool> m_framePool;
  std::unique_ptr<WebViewWindowFrames> m_windowFrames;  // the fallback's reads, capture queue
};

// The facade's web-tab recorder: one engine for the mode's tab, found through every live
// recording window, with its own frame clock.
class WebRecordingCaptureEngineBackend final : public CaptureEngineBackend {
 public:
  WebRecordingCaptureEngineBackend();
  ~WebRecordingCaptureEngineBackend() override;

  void setOptions(const MobilityCoreOptions& options) override { m_engine->options = options; }
  void setDelegate(MobilityCoreCaptureEngineDelegate* delegate) override { m_engine->setDelegate(delegate); }
  void start(const MobilityCoreCaptureMode& mode, StartCompletion completion) override;
  void stop(Completion completion) override { m_engine->stop(std::move(completion)); }
  void pause(Answer answer) override { m_engine->pauseRecording(std::move(answer)); }
  void resume(Answer answer) override { m_engine->resumeRecording(std::move(answer)); }
  MobilityCoreState state() const override { return m_engine->state(); }
  qint64 framesReceived() const override { return m_engine->totalFramesIn(); }
  bool hasFinalizingWork() const override { return m_engine->hasFinalizingWork(); }

  const std::shared_ptr<WebRecordingCaptureEngine>& engine() const { return m_engine; }

 private:
  std::shared_ptr<WebRecordingCaptureEngine> m_engine;
};
