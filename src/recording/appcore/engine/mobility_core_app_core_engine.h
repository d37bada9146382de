#pragma once

#include "platform/capture/shareable_content.h"
#include "platform/media/audio_sample_buffer.h"
#include "platform/media/media_time.h"
#include "recording/engine/core/app_core_recording_session_audio_state.h"
#include "recording/engine/core/engine_failure.h"
#include "recording/engine/core/mobility_core_options.h"
#include "recording/engine/core/mobility_core_window_exclusion_helper.h"
#include "recording/engine/core/recording_target_windows.h"
#include "recording/engine/mobility_core_state.h"
#include "recording/engine/primitives/mc_pause_timeline.h"
#include "recording/engine/sck/sck_start_environment.h"

#include <QList>
#include <QMutex>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppCoreAVCaptureAudioInputCapture;
class AppCoreAudioOnlyPipeline;
class MCMicCapture;
class MobilityCoreCaptureEngineDelegate;
class SerialQueue;

// The per-application audio engine: records a display (the one under the pointer, or every
// display), one window, or one of our own windows as a rectangle of its display, each into a movie
// with the application audio (from the screen's sound, or from the input the user routes one
// application into) and the microphone; or the microphone alone into an m4a. One engine serves
// one recording: the facade makes a new one for every start.
//
// Threads: start and stop run as sequences on the engine's control queue, where they may wait
// (always bounded) for streams, writers and the sound server; every frame of the recording is
// handled on "mc.appcore.video", every audio buffer on "mc.appcore.audio". Reports to the delegate
// and completions are made on the main thread, in the order the engine made them.
class MobilityCoreAppCoreEngine : public std::enable_shared_from_this<MobilityCoreAppCoreEngine> {
 public:
  class Pipeline;
  using RegionFallback = OwnWindowRegionFallback;
  using StartCompletion = std::function<void(const std::optional<EngineFailure>& failure)>;

  // What tests replace: the shareable content, the own-window lookups, the free space of the
  // output folder (none: the volume says nothing) and a stream or pipeline that fails on purpose.
  struct Hooks {
    std::function<std::optional<ShareableContent>(QString* error)> fetchContent;
    std::function<std::optional<qint32>(quint32 windowID)> windowOwnerPID;
    std::function<std::optional<QRectF>(quint32 windowID)> windowBounds;
    std::function<std::optional<qint64>()> availableCapacity;
    std::function<std::optional<QString>(int pipelineIndex)> failStreamStart;  // the platform's text
  };

  static std::shared_ptr<MobilityCoreAppCoreEngine> make(Hooks hooks = {});
  ~MobilityCoreAppCoreEngine();

  // Makes the facade build this engine for AppCore starts.
  static void installFactory();

  // Set before start, on the main thread.
  MobilityCoreCaptureEngineDelegate* delegate = nullptr;
  MobilityCoreOptions options;
  std::optional<AppCoreRecordingSessionAudioState> sessionRecordingAudioState;

  MobilityCoreState state() const { return m_state.load(); }
  MobilityCoreCaptureMode mode() const;
  bool hasFinalizingWork() const;
  // Frames handed to the writers, or the buffers of an audio-only recording.
  qint64 framesReceived() const;

  // `completion` runs once on the main thread: no failure once every stream runs. A failed start
  // leaves nothing running and no file behind.
  void start(const MobilityCoreCaptureMode& mode, const SCKStartEnvironment& environment, StartCompletion completion);
  // Stops, finishes, verifies and reports every file once; `completion` on the main thread when
  // the engine is idle again. Ignored unless recording or paused.
  void stop(std::function<void()> completion);
  // The recording cannot go on: the delegate hears it once per recording (any thread).
  void reportInterruption(const QString& reason);
  // A pause pressed while the recording still starts (any thread, until the start is over): the
  // recording (screen or sound only) opens paused at its time zero.
  void holdPauseAtStart(bool held) { m_startPause.hold(held); }
  // True when the recording paused (resumed); any thread but the engine's queues.
  bool pause();
  bool resume();

  // The steps of a start, on the calling thread (the control queue; tests call them directly).
  std::optional<EngineFailure> preflight();
  EngineResult<QList<ShareableDisplay>> resolveCaptureTargets(const MobilityCoreCaptureMode& mode,
                                                              const ShareableContent& content);
  std::optional<ShareableDisplay> displayUnderPointer(const QList<ShareableDisplay>& displays) const;
  // Ten minutes of the recording with a margin, at least the options' minimum.
  static qint64 requiredFreeBytes(const MobilityCoreOptions& options);
  // Whether a display pipeline of this mode carries the microphone and the application audio.
  bool displayCarriesAudio(quint32 displayID) const;

  // The resolved window targets (control queue).
  std::optional<ShareableWindow> targetSCWindow;
  std::optional<quint32> targetWindowID;
  std::optional<RegionFallback> targetOwnAppRegionFallback;

  // Audio routing, on the audio queue. Microphone buffers that come before the first pipeline
  // wait as captured and are placed on the file's clock when they are handed over.
  void handleMicrophoneSample(const AudioSampleBuffer& buffer, MediaTime anchor);
  void handlePerAppExternalInputSample(const AudioSampleBuffer& buffer);
  void flushPendingMicBuffers(const std::shared_ptr<Pipeline>& pipeline);  // none: every live pipeline
  int pendingMicBufferCount() const { return int(m_pendingMicBuffers.size()); }  // audio queue
  static constexpr int maxPendingMicBuffers = 32;

  SerialQueue& videoQueue() const { return *m_videoQ; }
  SerialQueue& audioQueue() const { return *m_audioQ; }
  MCPauseTimeline& pauseTimeline() { return m_pauseTimeline; }
  void setEnvironment(const SCKStartEnvironment& environment) { m_env = environment; }
  // The running pipelines (copy, any thread).
  std::vector<std::shared_ptr<Pipeline>> pipelines() const;
  std::shared_ptr<AppCoreAudioOnlyPipeline> audioOnlyPipeline() const;
  bool hasMicrophoneCapture() const { return bool(m_micCap); }
  bool hasPerAppInputCapture() const { return bool(m_perAppVirtualInputAudioCapture); }

 private:
  explicit MobilityCoreAppCoreEngine(Hooks hooks);
  void onControl(std::function<void(MobilityCoreAppCoreEngine&)> work);
  void onMain(std::function<void(MobilityCoreAppCoreEngine&)> work);
  void runStart(MobilityCoreCaptureMode mode, StartCompletion completion);
  std::optional<EngineFailure> startScreen(const MobilityCoreCaptureMode& mode);
  std::optional<EngineFailure> startAudioOnly();
  std::optional<EngineFailure> setupMicrophone(MediaTime anchor);
  std::optional<EngineFailure> startWindowPipeline(const ShareableContent& content, MediaTime anchor);
  std::optional<EngineFailure> startDisplayPipelines(const QList<ShareableDisplay>& displays,
                                                     const ShareableContent& content, MediaTime anchor);
  EngineResult<std::vector<std::shared_ptr<Pipeline>>> makePipelines(const QList<ShareableDisplay>& displays,
                                                                     const ShareableContent& content, MediaTime anchor);
  EngineResult<std::shared_ptr<Pipeline>> makePipeline(const ShareableDisplay& display, const ShareableContent& content,
                                                       MediaTime anchor);
  void prepare(const std::shared_ptr<Pipeline>& pipeline, quint32 announcedDisplayID);
  std::optional<EngineFailure> startPerAppExternalInputCapture();
  std::optional<EngineFailure> startPipelines();
  void deliverMicrophoneBuffer(const AudioSampleBuffer& buffer, const std::shared_ptr<Pipeline>& pipeline);
  // Time zero of every file moves to now, just before the streams and the application audio
  // start: the set-up before it (writers, encoders, the sound server) is not dead air in the files.
  void rebaseAnchor();
  std::optional<EngineFailure> startApplicationSound();
  std::function<void(const QString& reason)> interruptionReporter();
  MediaTime anchorHostTime() const { return MediaTime(m_anchorNs.load(), MediaTime::kHostTimescale); }
  void abandonStart();
  void releaseAudioSources();
  void runStop(std::function<void()> completion);
  void stopAudioOnly(const std::shared_ptr<AppCoreAudioOnlyPipeline>& pipeline);
  void finalizePipeline(const std::shared_ptr<Pipeline>& pipeline);
  bool pauseAudioOnly();
  bool resumeAudioOnly();
  void setState(MobilityCoreState state);
  // The state a screen start that is over opens in: paused when the user paused before it began.
  MobilityCoreState openingState();
  void notifyStateChange(MobilityCoreState state);
  void appendDiagnostics(const QString& event, const QString& message, const QString& detail = {});
  std::optional<ShareableContent> fetchContent(QString* error);
  std::optional<RegionFallback> ownWindowRegion(quint32 windowID, const ShareableContent& content);

  Hooks m_hooks;
  SCKStartEnvironment m_env;
  std::atomic<MobilityCoreState> m_state{MobilityCoreState::idle};
  mutable QMutex m_fieldsLock;  // mode, pipelines, finalizingPipelines, built pipelines, audio-only pipeline
  MobilityCoreCaptureMode m_mode = MobilityCoreCaptureMode::currentDisplay();
  std::vector<std::shared_ptr<Pipeline>> m_pipelines;
  std::vector<std::shared_ptr<Pipeline>> m_finalizingPipelines;
  std::vector<std::shared_ptr<Pipeline>> m_builtPipelines;  // this start's, announced or not
  std::shared_ptr<AppCoreAudioOnlyPipeline> m_audioOnlyPipeline;
  QMutex m_contentCacheLock;
  std::optional<ShareableContent> m_cachedShareableContent;
  std::unique_ptr<SerialQueue> m_controlQ;
  std::unique_ptr<SerialQueue> m_videoQ;
  std::unique_ptr<SerialQueue> m_audioQ;
  MobilityCoreExclusionMonitor m_exclusionMonitor{QStringLiteral("AppCore")};
  std::shared_ptr<MCMicCapture> m_micCap;
  std::shared_ptr<AppCoreAVCaptureAudioInputCapture> m_perAppVirtualInputAudioCapture;
  std::deque<AudioSampleBuffer> m_pendingMicBuffers;  // audio queue, as captured
  std::atomic<int64_t> m_anchorNs{0};
  MCPauseTimeline m_pauseTimeline;
  MCStartPause m_startPause;
  std::atomic<bool> m_interrupted{false};
  std::atomic<int64_t> m_soundEndNs{0};
  std::atomic<bool> m_anchored{false};  // time zero is set: the applications' sound is kept from now  // host time the stop cut the sound at; 0 while recording
};
