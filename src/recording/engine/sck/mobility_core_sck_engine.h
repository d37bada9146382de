#pragma once

#include "platform/capture/shareable_content.h"
#include "platform/media/audio_sample_buffer.h"
#include "platform/media/media_time.h"
#include "recording/engine/core/engine_failure.h"
#include "recording/engine/core/mobility_core_options.h"
#include "recording/engine/core/mobility_core_window_exclusion_helper.h"
#include "recording/engine/core/recording_target_windows.h"
#include "recording/engine/mobility_core_state.h"
#include "recording/engine/primitives/mc_pause_timeline.h"
#include "recording/engine/sck/sck_start_environment.h"

#include <QList>
#include <QMutex>
#include <QRectF>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ActiveDisplayMultiStreamEngine;
class MCMicCapture;
class MobilityCoreCaptureEngineDelegate;
class MultiDisplayCoordinator;
class SerialQueue;

// The screen engine: records a display, a window, several windows, a region, several regions,
// the display under the pointer or every display, one movie file per target, with the
// microphone routed into the files that carry it. One engine serves one recording: the facade
// makes a new one for every start.
//
// Threads: start and stop run as sequences on the engine's control queue, where they may wait
// (always bounded) for streams, writers and the sound server; frames and sinks live on
// "mc.sck.video", the microphone and audio feeders on "mc.sck.audio". Every report to the
// delegate and every completion is made on the main thread, in the order the engine made them.
class MobilityCoreSCKEngine : public std::enable_shared_from_this<MobilityCoreSCKEngine> {
 public:
  class Pipeline;
  class VideoSink;
  using RegionFallback = OwnWindowRegionFallback;
  using StartCompletion = std::function<void(const std::optional<EngineFailure>& failure)>;

  // What tests replace: where the shareable content comes from, the own-window lookups, the free
  // space of the output folder, a stream start that fails on purpose and a stop slow to reach
  // the streams.
  struct Hooks {
    std::function<std::optional<ShareableContent>(QString* error)> fetchContent;
    std::function<std::optional<qint32>(quint32 windowID)> windowOwnerPID;
    std::function<std::optional<QRectF>(quint32 windowID)> windowBounds;
    std::function<std::optional<QString>(int pipelineIndex)> failStreamStart;  // the platform's text
    // Runs on the control queue once the stop has taken its instant, before the streams are
    // told: a loaded machine's stop gets there only a while later.
    std::function<void()> stopInstantTaken;
    // Active Display: the display budget the seamless engine registers with (the shared one
    // when none) and whether it may watch the pointer through the display server.
    MultiDisplayCoordinator* activeDisplayCoordinator = nullptr;
    bool activeDisplayPointerMonitor = true;
  };

  static std::shared_ptr<MobilityCoreSCKEngine> make();
  static std::shared_ptr<MobilityCoreSCKEngine> make(Hooks hooks);
  ~MobilityCoreSCKEngine();

  // Set before start, on the main thread.
  MobilityCoreCaptureEngineDelegate* delegate = nullptr;
  MobilityCoreOptions options;

  MobilityCoreState state() const { return m_state.load(); }
  MobilityCoreCaptureMode mode() const;
  bool hasFinalizingWork() const;
  // Frames that arrived for the writers since the start, over every pipeline (those of a pause too).
  qint64 framesReceived() const;

  // `completion` runs once on the main thread: no failure once every stream runs.
  void start(const MobilityCoreCaptureMode& mode, const SCKStartEnvironment& environment, StartCompletion completion);
  // Stops, finishes and verifies every file, reporting each once; `completion` on the main thread
  // when the engine is idle again.
  void stop(std::function<void()> completion);
  // The recording cannot go on: the delegate hears it once per recording (any thread).
  void reportInterruption(const QString& reason);
  // A pause pressed while the recording still starts (any thread, until the start is over): the
  // recording opens paused at its time zero.
  void holdPauseAtStart(bool held) { m_startPause.hold(held); }
  // Main thread; true when the pause began (ended).
  bool pause();
  bool resume();

  // The steps of a start, on the calling thread (the control queue; tests call them directly).
  std::optional<EngineFailure> preflight(const MobilityCoreCaptureMode& mode);
  EngineResult<QList<ShareableDisplay>> resolveCaptureTargets(const MobilityCoreCaptureMode& mode,
                                                              const ShareableContent& content);
  std::optional<ShareableDisplay> displayUnderPointer(const QList<ShareableDisplay>& displays) const;
  // Whether the file of a pipeline with these identifiers carries the microphone.
  bool pipelineCarriesMicrophone(std::optional<quint32> windowID, std::optional<QUuid> regionID,
                                 std::optional<quint32> displayID) const;
  // The bytes a recording needs free before it starts.
  static qint64 requiredFreeBytes(const MobilityCoreOptions& options, bool activeDisplay, int largestWidth,
                                  int largestHeight, int displayCount);

  // The resolved targets (control queue).
  std::optional<quint32> targetWindowID;
  std::optional<QRectF> targetWindowBounds;
  std::optional<QRectF> targetRegion;
  std::optional<quint32> targetRegionDisplayID;
  std::vector<RegionTarget> targetRegions;
  std::optional<ShareableWindow> targetSCWindow;
  std::vector<ShareableWindow> targetSCWindows;
  std::vector<RegionFallback> targetRegionFallbacks;

  // Audio routing, on the audio queue: one microphone buffer.
  void handleMicrophoneSample(const AudioSampleBuffer& buffer);
  // Each file's sound ends in its movie where its picture does: at the file's stop, or where the
  // pause the stop came in began. Called once the stop's instants are taken.
  void endEveryFilesSoundAtItsStop();
  int pendingAudioBufferCount() const;  // audio queue
  static constexpr int maxPendingAudioBuffers = 32;

  SerialQueue& videoQueue() const { return *m_videoQ; }
  SerialQueue& audioQueue() const { return *m_audioQ; }
  MCPauseTimeline& pauseTimeline() { return m_pauseTimeline; }
  void setEnvironment(const SCKStartEnvironment& environment) { m_env = environment; }
  // The running pipelines (copy, any thread).
  std::vector<std::shared_ptr<Pipeline>> pipelines() const;
  // The seamless engine of an Active Display recording while it runs (any thread).
  std::shared_ptr<ActiveDisplayMultiStreamEngine> multiStreamEngine() const;

 private:
  explicit MobilityCoreSCKEngine(Hooks hooks);
  void onControl(std::function<void(MobilityCoreSCKEngine&)> work);
  void runStart(MobilityCoreCaptureMode mode, StartCompletion completion);
  std::optional<EngineFailure> startWithContent(const ShareableContent& content);
  std::optional<EngineFailure> startSeamlessActiveDisplay();
  void stopSeamlessActiveDisplay();
  std::optional<EngineFailure> setupMicrophone(MediaTime t0Host);
  struct PipelineTarget;
  EngineResult<std::shared_ptr<Pipeline>> bringUp(const PipelineTarget& target, const ShareableContent& content,
                                                  MediaTime t0, quint32 announcedDisplayID);
  std::optional<EngineFailure> startAllStreams();
  void flushPendingAudioToAllPipelines();
  void abandonStart();
  void forgetSharedTargets();
  void runStop(std::function<void()> completion);
  void finishAndVerify(const std::shared_ptr<Pipeline>& pipeline);
  void setState(MobilityCoreState state);
  // The state a start that is over opens in: paused when the user paused before it began.
  MobilityCoreState openingState();
  void notifyStateChange(MobilityCoreState state);
  void onMain(std::function<void(MobilityCoreSCKEngine&)> work);
  std::optional<ShareableContent> fetchContent(QString* error);
  std::optional<RegionFallback> ownWindowRegion(quint32 windowID, const ShareableContent& content);

  Hooks m_hooks;
  SCKStartEnvironment m_env;
  std::atomic<MobilityCoreState> m_state{MobilityCoreState::idle};
  mutable QMutex m_fieldsLock;  // mode, pipelines, finalizingPipelines, cachedShareableContent
  MobilityCoreCaptureMode m_mode = MobilityCoreCaptureMode::currentDisplay();
  std::vector<std::shared_ptr<Pipeline>> m_pipelines;
  std::vector<std::shared_ptr<Pipeline>> m_finalizingPipelines;
  std::vector<std::shared_ptr<Pipeline>> m_builtPipelines;  // this start's, announced or not
  std::optional<ShareableContent> m_cachedShareableContent;
  std::shared_ptr<ActiveDisplayMultiStreamEngine> m_multiStreamEngine;
  std::unique_ptr<SerialQueue> m_controlQ;
  std::unique_ptr<SerialQueue> m_videoQ;
  std::unique_ptr<SerialQueue> m_audioQ;
  MobilityCoreExclusionMonitor m_exclusionMonitor{QStringLiteral("MobilityCore")};
  std::deque<AudioSampleBuffer> m_pendingAudioBuffers;  // audio queue
  MediaTime m_t0Host;
  std::shared_ptr<MCMicCapture> m_micCap;
  MCPauseTimeline m_pauseTimeline;
  MCStartPause m_startPause;
  std::atomic<bool> m_interrupted{false};
  // Host time the stop ended the recording at (0 while recording): nothing captured at or after
  // it is written, picture or sound.
  std::atomic<int64_t> m_stopHostNs{0};
};

QString sckRectText(const QRectF& rect);
