#pragma once

#include "camera/devices/camera_core_capture_status.h"
#include "camera/devices/camera_core_device_info.h"
#include "camera/engine/camera_core_capture_source.h"
#include "camera/model/camera_core_error.h"
#include "camera/model/camera_core_overlay_payload.h"
#include "camera/model/camera_core_quality.h"
#include "camera/pipeline/camera_core_filter_pipeline.h"
#include "platform/foundation/scheduler.h"
#include "platform/media/audio_sample_buffer.h"
#include "recording/engine/primitives/mc_pause_timeline.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QUrl>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class CameraDeviceRegistry;
class CameraCoreDualTrackWriter;
class CameraCoreVideoFeeder;
class MovieWriter;
class MCAudioFeeder;
class MCMicCapture;
class MCWriterBundle;
class Scheduler;

// What a recording's start or stop came to: the movie file, or the failure.
struct CameraCoreRecordingOutcome {
  std::optional<QUrl> file;
  std::optional<CameraCoreFailure> failure;
  // Set when the file holds the recording only up to a failure of its writer: why it ended, in
  // a user's words ("the disk is full").
  QString cutShortReason;

  static CameraCoreRecordingOutcome success(const QUrl& url) { return {url, std::nullopt, {}}; }
  static CameraCoreRecordingOutcome cutShort(const QUrl& url, const QString& reason) { return {url, std::nullopt, reason}; }
  static CameraCoreRecordingOutcome failed(const CameraCoreFailure& f) { return {std::nullopt, f, {}}; }
  static CameraCoreRecordingOutcome failed(const CameraCoreError& e) { return {std::nullopt, CameraCoreFailure::of(e), {}}; }
  bool succeeded() const { return file.has_value(); }
  QString errorDescription() const { return failure ? failure->description() : QString(); }
};

// The camera recording engine: Camera 1 and, when a second camera is chosen, Camera 2, each in
// its own capture source, every frame through the filter pipeline. All its state belongs to its
// serial queue "CameraCore.sessionQueue"; the synchronous operations wait for that queue and are
// called from the main thread, never from the queue itself.
class CameraCore {
 public:
  struct State {
    enum class Case { idle, recording, finalizing, interrupted, recovering };
    Case kind = Case::idle;
    QString fileURL;  // recording
    QString reason;   // interrupted, recovering

    static State idle() { return {}; }
    static State recording(const QString& url) { return {Case::recording, url, {}}; }
    static State finalizing() { return {Case::finalizing, {}, {}}; }
    static State interrupted(const QString& why) { return {Case::interrupted, {}, why}; }
    static State recovering(const QString& why) { return {Case::recovering, {}, why}; }
    bool operator==(const State& o) const {
      if (kind != o.kind) return false;
      if (kind == Case::recording) return fileURL == o.fileURL;
      if (kind == Case::interrupted || kind == Case::recovering) return reason == o.reason;
      return true;
    }
    QString text() const;  // "idle", "recording(<url>)", "interrupted(<reason>)"…
  };

  // Over the application's cameras, or the given ones (tests).
  CameraCore();
  explicit CameraCore(CameraDeviceRegistry& cameras);
  ~CameraCore();
  CameraCore(const CameraCore&) = delete;
  CameraCore& operator=(const CameraCore&) = delete;

  // Set by the owner before use.
  std::function<void(const State&)> onStateChange;
  std::function<void(const QString&)> onLog;
  std::function<void(CameraCoreFilterID)> onFilterChange;  // on the main thread
  std::function<void(int, const CameraCoreOverlayLayout&)> onOverlayLayoutChange;  // on the main thread
  std::function<void()> onDeviceAvailabilityChange;
  std::function<void(bool)> onPausedChange;
  // Every processed frame of either camera, on the session queue: where the previews and the
  // movie writers take their pictures from.
  std::function<void(CameraCoreCameraSlot, const PixelBuffer&, MediaTime)> onProcessedFrame;
  // A movie finished with nobody waiting for it (after an interruption, a runtime error or a lost
  // Camera 1 ended the recording, or after the watchdog gave up on it): where it was written.
  // On the session queue.
  std::function<void(const QUrl&)> onUnattendedRecordingSaved;
  // The movie writer failed while recording (a full disk, a drive gone): the recording takes no
  // more media and has to end. The reason in a user's words, to follow "Recording stopped: " ("the
  // disk is full"), and the whole story for an alert. Whoever set it ends the recording with a
  // stop; without it the engine ends it itself. Once per recording, on the session queue.
  std::function<void(const QString& reason, const QString& description)> onRecordingInterrupted;

  using RecordingCompletion = std::function<void(const CameraCoreRecordingOutcome&)>;
  // The microphone's processing step before the writer (none: the buffer as captured); the
  // application installs the per-application audio engine's at start-up.
  using AudioProcessor = std::function<std::optional<AudioSampleBuffer>(const AudioSampleBuffer&, int32_t sampleRate)>;
  static void installAudioProcessor(AudioProcessor processor);

  SerialQueue& sessionQueue() { return m_sessionQueue; }
  // The cameras it chooses from (the application's, or a test's).
  CameraDeviceRegistry& cameras() { return m_cameras; }

  // Stores the wishes and builds or updates the capture graph. Camera 2 equal to Camera 1 is
  // stored as none. Fails with notConfigured (no camera, no Camera 1 id), noCameraDevice (no
  // camera although an id was given) or the platform's error (busy, refused, gone).
  CameraCoreOutcome configure(bool wantsMic, CameraCoreResolution resolution, CameraCoreFrameRate frameRate,
                              const std::optional<QString>& cameraDeviceID,
                              const std::optional<QString>& secondaryCameraDeviceID,
                              const std::optional<QString>& microphoneDeviceID, CameraCoreCodec codec,
                              CameraCoreEncodingTier encodingTier);
  CameraCoreOutcome startSession();
  void stopSession();  // returns at once

  bool isSessionRunning();
  bool isPrimarySessionRunning() { return isSessionRunning(); }  // the controller's name for it
  // Whether something uses the camera now: a session was started and not stopped since (a
  // window or a bubble), or a recording is on. Only then does a new choice of camera restart it.
  bool isSessionWanted();
  bool isSecondarySessionRunning();
  bool isDualCameraActive();
  CameraCoreFilterID activeFilterID();
  State state();
  QSize lastOverlayVideoFrameSize();
  std::optional<QString> configuredCameraName();  // Camera 1's device, when configured
  // Camera 1's camera that went away while in use and has not come back (nor been replaced by
  // the user's choice of another): the one to wait for, never to be swapped for another one.
  std::optional<QString> lostCameraID();
  // The user's Camera 1 is not connected: the next configuration waits for it (the window says it
  // is disconnected) instead of taking the first camera connected.
  void waitForCamera(const QString& uniqueID);

  void setFilter(CameraCoreFilterID filter);  // returns at once
  // Return at once; the pipeline clamps (zoom 1.5…4.0, size 0.18…0.45, centre 0…1).
  void setVideoLoupe(bool enabled, double zoom, double sizePercent, QPointF centerNormalized);
  void setVideoLoupeCenter(QPointF centerNormalized);

  // Overlay documents (slots 0…2). Each returns at once and takes effect on the session queue in
  // call order. A layout or origin is clamped against the last Camera 1 frame (before the first
  // one the configured resolution's size) and reported through onOverlayLayoutChange; nothing
  // happens for a slot without a document.
  void setOverlayPayload(const std::optional<CameraCoreOverlayPayload>& payload, int slot);
  void setOverlayPayloads(const std::map<int, CameraCoreOverlayPayload>& payloads);
  void clearOverlays();
  void updateOverlayLayout(int slot, double sizePercent, QPointF origin);
  void updateOverlayOrigin(int slot, QPointF origin);
  // The pipeline's documents by slot (tests and the controller's checks).
  std::vector<int> activeOverlaySlots();
  std::optional<CameraCoreOverlayLayout> overlayLayout(int slot);

  // Previews (camera_core_previews.cpp). A view is registered when it presents previews
  // (`CameraCorePreviewPresenting`), refused with a log line otherwise (the old one stays). The
  // engine holds views weakly and hands each processed frame of the camera to its presenter on
  // the main thread. Detaching forgets a view only when it is the registered one. Main thread.
  void attachPreview(QObject* view);
  void attachSecondaryPreview(QObject* view);
  void detachPreview(QObject* view);
  void detachSecondaryPreview(QObject* view);
  // Binds the attached views again as presenters (after a restart).
  void refreshPreviewPresenters();
  bool hasPreviewPresenter(CameraCoreCameraSlot slot);
  void setMirror(bool mirrored);              // returns at once
  CameraCoreCaptureStatusSnapshot captureStatusSnapshot();

  // Recording. Each returns at once; completions run on the session queue, each exactly once.
  // The start completes when Camera 1's first frame has started the movie; a start during a
  // finalisation waits for it (only the latest waits; an earlier one is cancelled).
  void startRecording(const QUrl& url, RecordingCompletion completion);
  void pauseRecording(std::function<void(bool)> completion = {});
  void resumeRecording(std::function<void(bool)> completion = {});
  // Finishes the movie; fails with finalizeTimeout when the writer has not finished within
  // `timeoutSeconds` (the engine is then idle again and takes new starts).
  void stopRecording(RecordingCompletion completion, double timeoutSeconds);
  bool isRecordingPaused();

  // Tests: the clock of the watchdog and of the busy-camera retries (default: the main one), and
  // a hold on a finished writer's report (`release` delivers it; never calling it is a hung
  // finish).
  void setClock(Scheduler* clock) { m_clock = clock; }
  void setFinishReportHold(std::function<void(std::function<void()> release)> hold) { m_finishReportHold = std::move(hold); }
  // Tests: runs just before a recording's movie writer opens its encoders, on the thread that
  // opens them (an encoder slow to open).
  void setWriterOpenDelay(std::function<void()> delay) { m_writerOpenDelay = std::move(delay); }

  // Linux grants camera access unless opening a camera is refused (EACCES); the answer comes on
  // the main thread.
  static void requestAccess(CameraCoreMediaType mediaType, std::function<void(bool)> completion);
  static void requestPermissions(std::function<void(bool)> completion);

 private:
  void log(const QString& line);
  // On the session queue: clamps, stores and reports a slot's layout.
  void applyOverlayLayoutOnQueue(int slot, double sizePercent, QPointF origin);
  CameraCoreCaptureSource::LogSink logSink();
  std::shared_ptr<CameraDevice> findPrimaryDevice() const;
  std::shared_ptr<CameraDevice> desiredSecondaryDevice() const;
  CameraCoreOutcome configureLocked();
  CameraCoreOutcome configureSessionGraphLocked();
  CameraCoreOutcome rebuildSessionGraphLocked();
  CameraCoreOutcome configureSecondaryLocked();
  void tearDownSecondaryLocked();
  CameraCoreOutcome applyQualityLocked(CameraCoreCaptureSource* source, CameraCoreCameraSlot slot);
  CameraCoreOutcome configureSource(CameraCoreCaptureSource& source, const std::shared_ptr<CameraDevice>& device);
  void handleFrame(CameraCoreCameraSlot slot, const VideoSampleBuffer& frame);
  void handleStreamError(CameraCoreCameraSlot slot, const PlatformError& error);
  void attachPreviewFor(CameraCoreCameraSlot slot, QObject* view);
  void detachPreviewFor(CameraCoreCameraSlot slot, QObject* view);
  void refreshPreviewPresentersLocked();
  void presentPreview(CameraCoreCameraSlot slot, const PixelBuffer& processed);

  // Recording (camera_core_recording.cpp).
  void announceState();
  Scheduler& clock() const;
  void startRecordingLocked(const QUrl& url, RecordingCompletion completion);
  CameraCoreOutcome beginRecordingLocked(const QUrl& url, RecordingCompletion completion);
  QSize writerDimensions(CameraCoreCameraSlot slot) const;
  void startMicrophoneCapture();
  void closeMicrophoneLocked();
  void handleMicrophoneSample(const AudioSampleBuffer& captured);
  void recordMicrophoneSample(const AudioSampleBuffer& buffer);
  // The stop's wait for the microphone is over: closes it and finishes the movie.
  void endMicrophoneDrain();
  void recordFrame(CameraCoreCameraSlot slot, const PixelBuffer& pixels, MediaTime captureTime);
  MediaTime movieTime(MediaTime captureTime) const;
  void startWriterOnFirstFrame();
  // The writer's encoders are open (or failed to open): its feeders start, the start completes.
  void completeWriterOpen();
  // Waits for encoders still opening and completes their opening (a stop, an end meanwhile).
  void settleWriterOpen();
  // Camera 1's first frame has started the movie: frames go to its feeders (which hold them
  // while the encoders open).
  bool movieTakesFrames() const { return m_writerStarted || m_writerOpening; }
  // The writer's failure handler, for the writer of this recording.
  void watchWriterFailure(MovieWriter& writer);
  void handleWriterFailure(const QString& reason, const QString& detail);
  void stopRecordingLocked(RecordingCompletion completion, double timeoutSeconds);
  void finishStoppedRecording(quint64 finalizeID);
  // Sound or pictures queued for a writer that is still taking them; drains what fits first.
  bool mediaWaitsForWriter();
  std::shared_ptr<MovieWriter> currentWriter() const;
  void noteDroppedFrame(CameraCoreCameraSlot slot);
  void logVideoFeederSummaries();
  // Hands the writer to its finishing task; false when there was none that had started.
  bool finishWriterLocked(quint64 finalizeID);
  void completeFinalization(quint64 finalizeID, int status, const QUrl& url, const QString& error, bool dual,
                            const QString& cutShortReason);
  void fireWatchdog(quint64 generation);
  void cancelWatchdog();
  void hardResetCaptureGraph(const QString& reason);
  void releaseRecordingResources();
  void drainQueuedStart();
  // Ends a recording nobody is stopping: the movie is finished and reported through
  // onUnattendedRecordingSaved; the start still waiting for a frame fails with `startError`.
  void finishRecordingUnattended(const CameraCoreError& startError);

  // Interruptions and lost devices (camera_core_interruptions.cpp).
  void handleRuntimeError(const QString& message, CameraCoreCameraSlot slot);
  void handleInterruptionBegan(const QString& reason, CameraCoreCameraSlot slot);
  void handleInterruptionEnded(CameraCoreCameraSlot slot);
  void scheduleBusyRetry(CameraCoreCameraSlot slot);
  // Whether the capture may run now: a user of the session wants it, or a recording is on.
  bool captureWanted() const;
  void handleDevicesChanged();
  void handleCameraLost(CameraCoreCameraSlot slot, const QString& name);
  // Camera 1 is back while a two-camera recording goes on without it: its track takes it again.
  void resumePrimaryInRecordingLocked();
  void handleMicrophoneLost();
  void resumeCaptureIfConfigured();
  void installDeviceObservers();
  void noteAccess(const CameraCoreOutcome& outcome);

  CameraDeviceRegistry& m_cameras;
  State m_state;
  std::unique_ptr<CameraCoreCaptureSource> m_primarySource;
  std::unique_ptr<CameraCoreCaptureSource> m_secondarySource;
  MCPauseTimeline m_pauseTimeline;
  bool m_isConfigured = false;
  bool m_wantsMic = true;
  CameraCoreResolution m_qualityResolution = CameraCoreResolution::p720;
  CameraCoreFrameRate m_qualityFrameRate = CameraCoreFrameRate::fps30;
  std::optional<QString> m_cameraDeviceID;
  std::optional<QString> m_lostPrimaryID;
  std::optional<QString> m_secondaryCameraDeviceID;
  std::optional<QString> m_lostSecondaryID;  // Camera 2 that went away while in use
  std::optional<QString> m_microphoneDeviceID;
  CameraCoreCodec m_encodingCodec = CameraCoreCodec::h264;
  CameraCoreEncodingTier m_encodingTier = CameraCoreEncodingTier::medium;
  CameraCoreFilterPipeline m_filterPipeline;
  CameraCoreFilterID m_activeFilterID = CameraCoreFilterID::none;
  bool m_wantsMirror = true;
  QSize m_lastOverlayVideoFrameSize;
  // Previews, by slot (0: Camera 1, 1: Camera 2); session queue.
  QPointer<QObject> m_attachedPreviewViews[2];
  QPointer<QObject> m_previewPresenters[2];
  QList<QMetaObject::Connection> m_deviceObservers;
  QSet<QString> m_knownCameraIDs;  // the cameras seen so far, to tell a newly connected one

  // Recording.
  std::shared_ptr<MCMicCapture> m_micCapture;
  std::shared_ptr<MCWriterBundle> m_writerBundle;
  std::shared_ptr<CameraCoreDualTrackWriter> m_dualTrackWriter;
  std::shared_ptr<MCAudioFeeder> m_audioFeeder;
  // Camera 1's and Camera 2's pictures on their way into the writer (converted, queued, counted).
  std::shared_ptr<CameraCoreVideoFeeder> m_videoFeeders[2];
  // Each camera's frames from the first its track takes on (Camera 1's, then Camera 2's), numbered
  // in the camera's order: every frame the camera delivered outside a pause takes a number,
  // written or not (lost waiting for the engine's queue, or dropped before the writer), so the
  // numbers a track lacks are the frames it lost. By slot: Camera 1, Camera 2.
  qint64 m_framesNumbered[2] = {0, 0};
  qint64 m_framesLostWaiting[2] = {0, 0};
  // Whether the track of the camera in `slot` takes its frames now.
  bool trackTakesFrames(CameraCoreCameraSlot slot) const;
  std::deque<AudioSampleBuffer> m_pendingMicBuffers;
  MediaTime m_micSoundEnd;  // the end of the sound handed to this recording's movie, in its clock
  static constexpr int maxPendingMicBuffers = 20;
  MediaTime m_recordingT0Host;
  bool m_writerStarted = false;
  bool m_writerOpening = false;  // the encoders are opening on m_writerOpenQ
  bool m_drainingMicAtStop = false;  // a stop waits for the sound captured before it
  bool m_writerFailed = false;       // this recording's writer failed: it takes nothing more
  quint64 m_recordingSerial = 0;     // tells a late failure of an earlier recording's writer
  MediaTime m_micStopHost;
  std::optional<QUrl> m_queuedStartURL;
  RecordingCompletion m_queuedStartCompletion;
  RecordingCompletion m_onDidStart;
  RecordingCompletion m_onStopCompletion;
  quint64 m_watchdogGeneration = 0;
  bool m_watchdogArmed = false;
  quint64 m_nextFinalizeID = 0;
  quint64 m_attendedFinalizeID = 0;  // the stop's finalisation; others are unattended
  bool m_interruptedSlots[2] = {false, false};
  bool m_busyRetryScheduled[2] = {false, false};
  // The camera runs only while something uses it (a window, a bubble or a recording):
  // startSession and a recording's start want it, stopSession lets it go and cancels every
  // retry still pending (each carries the generation it was scheduled under).
  bool m_sessionWanted = false;
  quint64 m_sessionGeneration = 0;
  Scheduler* m_clock = nullptr;
  std::function<void(std::function<void()>)> m_finishReportHold;
  std::function<void()> m_writerOpenDelay;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  // Declared last: destroyed first, after the destructor has drained it.
  SerialQueue m_audioQ{QStringLiteral("CameraCore.audioQueue")};
  // Where the cameras' pictures are converted and queued for the writer, beside the session queue.
  SerialQueue m_videoQ{QStringLiteral("CameraCore.videoQueue")};
  SerialQueue m_sessionQueue{QStringLiteral("CameraCore.sessionQueue")};
  // Where a recording's encoders open, so that the session queue goes on taking frames.
  SerialQueue m_writerOpenQ{QStringLiteral("CameraCore.writerOpenQueue")};
};
