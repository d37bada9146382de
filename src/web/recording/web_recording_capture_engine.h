#pragma once

#include "recording/engine/core/capture_engine_backend.h"

// The web-tab recorder as the capture facade sees it. The recording browser is not part of this
// build yet, so every start is refused with an error naming the recorder.
class WebRecordingCaptureEngine final : public CaptureEngineBackend {
 public:
  WebRecordingCaptureEngine() = default;

  // Makes the facade build this recorder for web-tab starts.
  static void installFactory();

  void setOptions(const MobilityCoreOptions& options) override { m_options = options; }
  void setDelegate(MobilityCoreCaptureEngineDelegate* delegate) override { m_delegate = delegate; }

  void start(const MobilityCoreCaptureMode& mode, StartCompletion completion) override;
  void stop(Completion completion) override { completion(); }
  void pause(Answer answer) override { answer(false); }
  void resume(Answer answer) override { answer(false); }

  MobilityCoreState state() const override { return MobilityCoreState::idle; }
  qint64 framesReceived() const override { return 0; }
  bool hasFinalizingWork() const override { return false; }

 private:
  MobilityCoreOptions m_options;
  MobilityCoreCaptureEngineDelegate* m_delegate = nullptr;
};
