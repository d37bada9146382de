#pragma once

#include "recording/engine/core/capture_engine_backend.h"

#include <optional>

// The per-application audio engine as the capture facade sees it. Its capture pipelines are not
// part of this build yet: it refuses the modes it never serves with their own texts, and every
// other start with an error naming itself, so a user who chose AppCore learns why nothing
// records.
class MobilityCoreAppCoreEngine final : public CaptureEngineBackend {
 public:
  MobilityCoreAppCoreEngine() = default;

  // Makes the facade build this engine for AppCore starts.
  static void installFactory();

  void setOptions(const MobilityCoreOptions& options) override { m_options = options; }
  void setDelegate(MobilityCoreCaptureEngineDelegate* delegate) override { m_delegate = delegate; }
  void setSessionRecordingAudioState(const std::optional<AppCoreRecordingSessionAudioState>& state) override {
    m_sessionRecordingAudioState = state;
  }

  void start(const MobilityCoreCaptureMode& mode, StartCompletion completion) override;
  void stop(Completion completion) override;
  void pause(Answer answer) override { answer(false); }
  void resume(Answer answer) override { answer(false); }

  MobilityCoreState state() const override { return MobilityCoreState::idle; }
  qint64 framesReceived() const override { return 0; }
  bool hasFinalizingWork() const override { return false; }

  const MobilityCoreOptions& options() const { return m_options; }

 private:
  MobilityCoreOptions m_options;
  MobilityCoreCaptureEngineDelegate* m_delegate = nullptr;
  std::optional<AppCoreRecordingSessionAudioState> m_sessionRecordingAudioState;
};
