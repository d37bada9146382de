#include "web/recording/web_recording_capture_engine.h"

#include "recording/engine/core/mobility_core_error.h"

void WebRecordingCaptureEngine::installFactory() {
  CaptureEngineFactories::install(CaptureEngineBackend::Kind::webRecording,
                                  [] { return std::make_unique<WebRecordingCaptureEngine>(); });
}

void WebRecordingCaptureEngine::start(const MobilityCoreCaptureMode&, StartCompletion completion) {
  completion(EngineFailure(MobilityCoreError::engineError(QStringLiteral("The Web Recording engine is not part of this build"))));
}
