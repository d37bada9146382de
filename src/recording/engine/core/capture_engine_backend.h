#pragma once

#include "recording/engine/core/app_core_recording_session_audio_state.h"
#include "recording/engine/core/engine_failure.h"
#include "recording/engine/core/mobility_core_options.h"
#include "recording/engine/mobility_core_state.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class MobilityCoreCaptureEngineDelegate;

// One recording engine as the capture facade drives it: the screen engine, the per-application
// audio engine or the web-tab recorder. The facade makes a fresh engine for every start through
// the factory its library installed (CaptureEngineFactories), hands it the options and the
// delegate, and then only calls what is declared here, on the main thread. Every completion is
// called exactly once, on the main thread (it may be called before the call returns).
class CaptureEngineBackend {
 public:
  enum class Kind { sck, appCore, webRecording };

  using StartCompletion = std::function<void(const std::optional<EngineFailure>& failure)>;
  using Completion = std::function<void()>;
  using Answer = std::function<void(bool done)>;

  virtual ~CaptureEngineBackend() = default;

  // Handed over before start(). The delegate outlives the engine; the engine reports its own
  // state changes, started and finished files and later failures to it.
  virtual void setOptions(const MobilityCoreOptions& options) = 0;
  virtual void setDelegate(MobilityCoreCaptureEngineDelegate* delegate) = 0;
  // Only the per-application audio engine uses it.
  virtual void setSessionRecordingAudioState(const std::optional<AppCoreRecordingSessionAudioState>&) {}

  // Starts recording the mode: no failure once the engine records (its streams run), else why
  // not. An engine that failed to start is dropped without a stop.
  virtual void start(const MobilityCoreCaptureMode& mode, StartCompletion completion) = 0;
  // Stops and finishes what the engine records; files still being finished after the
  // completion are reported through the delegate (hasFinalizingWork() says so meanwhile).
  virtual void stop(Completion completion) = 0;
  // A pause the user pressed (let go) while the start is under way: the engine opens the
  // recording paused at its time zero, so nothing of the screen or the sound before the resume is
  // in it. Called before start() and any time until its completion; afterwards pause() and
  // resume() serve. An engine without it opens recording, and is paused once it runs.
  virtual void holdPauseAtStart(bool held) { (void)held; }
  // True when the engine paused (resumed).
  virtual void pause(Answer answer) = 0;
  virtual void resume(Answer answer) = 0;

  virtual MobilityCoreState state() const = 0;
  // What arrived since the start: video frames, or audio buffers of an audio-only recording.
  virtual qint64 framesReceived() const = 0;
  virtual bool hasFinalizingWork() const = 0;
};

QString captureEngineKindName(CaptureEngineBackend::Kind kind);

// Where the engine libraries install the factories of their engines at start-up. A kind with no
// factory installed is not part of this build: the facade refuses its start with an error
// naming it.
namespace CaptureEngineFactories {

using Factory = std::function<std::unique_ptr<CaptureEngineBackend>()>;

void install(CaptureEngineBackend::Kind kind, Factory factory);
bool isInstalled(CaptureEngineBackend::Kind kind);
// A new engine of the kind; null when no factory is installed.
std::unique_ptr<CaptureEngineBackend> make(CaptureEngineBackend::Kind kind);

}  // namespace CaptureEngineFactories
