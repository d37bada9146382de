#pragma once

#include "recording/engine/core/capture_engine_backend.h"
#include "recording/engine/sck/mobility_core_sck_engine.h"

#include <functional>
#include <memory>

// The screen engine as the capture facade drives it. The environment of each start (screens,
// pointer, settings) is read here, on the main thread, and handed to the engine's own threads.
class MobilityCoreSCKEngineBackend final : public CaptureEngineBackend {
 public:
  using EnvironmentSource = std::function<SCKStartEnvironment()>;

  explicit MobilityCoreSCKEngineBackend(MobilityCoreSCKEngine::Hooks hooks = {}, EnvironmentSource environment = {});

  // Makes the facade build this engine for screen recordings.
  static void installFactory();

  void setOptions(const MobilityCoreOptions& options) override { m_engine->options = options; }
  void setDelegate(MobilityCoreCaptureEngineDelegate* delegate) override { m_engine->delegate = delegate; }
  void start(const MobilityCoreCaptureMode& mode, StartCompletion completion) override;
  void stop(Completion completion) override { m_engine->stop(std::move(completion)); }
  void holdPauseAtStart(bool held) override { m_engine->holdPauseAtStart(held); }
  void pause(Answer answer) override { answer(m_engine->pause()); }
  void resume(Answer answer) override { answer(m_engine->resume()); }
  MobilityCoreState state() const override { return m_engine->state(); }
  qint64 framesReceived() const override { return m_engine->framesReceived(); }
  bool hasFinalizingWork() const override { return m_engine->hasFinalizingWork(); }

  const std::shared_ptr<MobilityCoreSCKEngine>& engine() const { return m_engine; }

 private:
  std::shared_ptr<MobilityCoreSCKEngine> m_engine;
  EnvironmentSource m_environment;
};
