#pragma once

#include "recording/appcore/engine/mobility_core_app_core_engine.h"
#include "recording/engine/core/capture_engine_backend.h"

#include <functional>
#include <memory>

// The per-application audio engine as the capture facade drives it. The environment of each start
// (screens, pointer, settings, memory pressure) is read here, on the main thread, and handed to
// the engine's own threads.
class MobilityCoreAppCoreEngineBackend final : public CaptureEngineBackend {
 public:
  using EnvironmentSource = std::function<SCKStartEnvironment()>;

  explicit MobilityCoreAppCoreEngineBackend(MobilityCoreAppCoreEngine::Hooks hooks = {},
                                            EnvironmentSource environment = {});

  void setOptions(const MobilityCoreOptions& options) override { m_engine->options = options; }
  void setDelegate(MobilityCoreCaptureEngineDelegate* delegate) override { m_engine->delegate = delegate; }
  void setSessionRecordingAudioState(const std::optional<AppCoreRecordingSessionAudioState>& state) override {
    m_engine->sessionRecordingAudioState = state;
  }
  void start(const MobilityCoreCaptureMode& mode, StartCompletion completion) override;
  void stop(Completion completion) override { m_engine->stop(std::move(completion)); }
  void holdPauseAtStart(bool held) override { m_engine->holdPauseAtStart(held); }
  void pause(Answer answer) override { answer(m_engine->pause()); }
  void resume(Answer answer) override { answer(m_engine->resume()); }
  MobilityCoreState state() const override { return m_engine->state(); }
  qint64 framesReceived() const override { return m_engine->framesReceived(); }
  bool hasFinalizingWork() const override { return m_engine->hasFinalizingWork(); }

  const std::shared_ptr<MobilityCoreAppCoreEngine>& engine() const { return m_engine; }

 private:
  std::shared_ptr<MobilityCoreAppCoreEngine> m_engine;
  EnvironmentSource m_environment;
};
