#pragma once

#include "platform/media/microphone_source_watcher.h"
#include "recording/engine/core/app_core_recording_session_audio_state.h"
#include "recording/engine/core/capture_engine_backend.h"
#include "recording/engine/core/mobility_core_error.h"
#include "recording/engine/core/mobility_core_options.h"
#include "recording/engine/mobility_core_state.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MobilityCoreCaptureEngineDelegate;
class MobilityCoreExclusiveLock;
class Scheduler;

// The one door through which a recording is started, paused, resumed and stopped. It takes the
// cross-process capture lock, picks the engine that serves the mode (the web-tab recorder for a
// tab; else the per-application audio engine when the options ask for it, else the screen
// engine), starts it, checks after the probe window that frames arrive, mirrors the engine's
// state and releases the lock when the recording stops. It never records anything itself, and
// its start never fails to its caller: failures go to the delegate.
//
// Main thread only. Every completion is called exactly once, on the main thread.
class MobilityCoreCaptureEngine {
 public:
  using Kind = CaptureEngineBackend::Kind;
  using EngineMaker = std::function<std::unique_ptr<CaptureEngineBackend>(Kind kind)>;
  using Completion = std::function<void()>;
  using Answer = std::function<void(bool done)>;

  // Engines come from the installed factories unless `makeEngine` is given (tests).
  explicit MobilityCoreCaptureEngine(Scheduler& scheduler, EngineMaker makeEngine = {});
  MobilityCoreCaptureEngine();  // the main thread's scheduler, the installed factories
  ~MobilityCoreCaptureEngine();
  MobilityCoreCaptureEngine(const MobilityCoreCaptureEngine&) = delete;
  MobilityCoreCaptureEngine& operator=(const MobilityCoreCaptureEngine&) = delete;

  // The facade that is starting or running (the latest to start); a default facade, created on
  // first use, before any start. The engines name it in every delegate call.
  static MobilityCoreCaptureEngine& shared();

  MobilityCoreState state() const { return m_state; }
  // Always tells the delegate, even when the state does not change.
  void setState(MobilityCoreState state);
  const MobilityCoreOptions& options() const { return m_options; }
  MobilityCoreOptions& options() { return m_options; }
  void setOptions(const MobilityCoreOptions& options) { m_options = options; }
  const std::optional<AppCoreRecordingSessionAudioState>& appCoreSessionAudioState() const {
    return m_appCoreSessionAudioState;
  }
  void setAppCoreSessionAudioState(const std::optional<AppCoreRecordingSessionAudioState>& state) {
    m_appCoreSessionAudioState = state;
  }
  // Not owned; must outlive the facade (the integration owns the facade it delegates for).
  MobilityCoreCaptureEngineDelegate* delegate() const { return m_delegate; }
  void setDelegate(MobilityCoreCaptureEngineDelegate* delegate) { m_delegate = delegate; }

  // Starts a recording of the mode; `done` runs when the start has settled: refused, failed
  // (after the stop sequence) or started and probed. A start refused for the capture lock
  // touches nothing it did not take: a recording already running goes on.
  void start(const MobilityCoreCaptureMode& mode, Completion done = {});
  // Stops the running engine and releases the lock; `done` runs once that is over. A stop while
  // the engine is still starting waits for the start to settle; a second stop joins the first.
  void stop(Completion done = {});

  // A pause the user pressed (let go) before the recording runs: the next start, or the one under
  // way, opens paused at its time zero (its engine says so with the paused state). Nothing else:
  // once the start has settled, pauseSCK/pauseAppCore serve, and the next start forgets it.
  void holdPauseForStart(bool held);
  bool isPauseHeldForStart() const { return m_pauseForStart; }
  // Pause and resume of the engine of that kind, with the state synchronised after its answer;
  // false, and nothing happens, when another engine or none runs.
  void pauseSCK(Answer answer);
  void resumeSCK(Answer answer);
  void pauseAppCore(Answer answer);
  void resumeAppCore(Answer answer);
  void pauseWebRecording(Answer answer);
  void resumeWebRecording(Answer answer);

  // The running engine's state (idle without one) into `state`, telling the delegate only when
  // it changed.
  void syncStateFromActiveEngine();
  // Whether the running engine is still finishing files; false when none runs.
  bool hasFinalizingWork() const;

  std::optional<Kind> currentKind() const;
  bool isStarting() const { return bool(m_starting); }
  bool isStopping() const { return m_stopping; }
  bool holdsLock() const { return bool(m_lock); }

  // The microphones: the sound server's sources that are not a sink's monitor.
  static std::vector<MicrophoneSourceWatcher::Source> availableMicrophones();

 private:
  struct Current {
    Kind kind;
    std::unique_ptr<CaptureEngineBackend> engine;
  };

  static Kind kindFor(const MobilityCoreCaptureMode& mode, const MobilityCoreOptions& options);
  void engineStartSettled(Kind kind, const MobilityCoreCaptureMode& mode,
                          const std::optional<EngineFailure>& failure, Completion done);
  void probe(quint64 run, Completion done);
  void report(const MobilityCoreError& error);
  void runStopSequence(Completion done);
  void finishStop();
  void releaseLock();
  void pauseOrResume(Kind kind, bool pause, Answer answer);

  Scheduler& m_scheduler;
  EngineMaker m_makeEngine;
  MobilityCoreState m_state = MobilityCoreState::idle;
  MobilityCoreOptions m_options;
  std::optional<AppCoreRecordingSessionAudioState> m_appCoreSessionAudioState;
  MobilityCoreCaptureEngineDelegate* m_delegate = nullptr;
  std::optional<Current> m_current;
  std::unique_ptr<MobilityCoreExclusiveLock> m_lock;

  std::unique_ptr<CaptureEngineBackend> m_starting;  // engine whose start has not answered yet
  bool m_pauseForStart = false;
  std::vector<Completion> m_stopsAfterStart;
  bool m_stopping = false;
  std::vector<Completion> m_stopWaiters;
  quint64 m_run = 0;  // changes at every start and stop: a probe of an older run does nothing
  QObject m_context;  // timers die with the facade
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
