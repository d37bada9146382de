#include "recording/appcore/mobility_core_engine_file_reports.h"

#include "recording/engine/core/mobility_core_capture_engine.h"
#include "recording/engine/core/mobility_core_capture_engine_delegate.h"

void notifyFileVerified(MobilityCoreCaptureEngineDelegate* delegate, const QUrl& url, bool verified) {
  if (!delegate) return;
  std::optional<MobilityCoreError> error;
  if (!verified) error = MobilityCoreError::verificationFailed(QStringLiteral("Playable/video/audio/duration"));
  delegate->captureEngineDidFinalizeFile(&MobilityCoreCaptureEngine::shared(), url, verified, error);
}

void notifyFileCutShort(MobilityCoreCaptureEngineDelegate* delegate, const QUrl& url, const QString& reason) {
  if (!delegate) return;
  delegate->captureEngineDidFinalizeFile(&MobilityCoreCaptureEngine::shared(), url, false,
                                         MobilityCoreError::recordingCutShort(reason));
}

void notifyWriterFinishFailed(MobilityCoreCaptureEngineDelegate* delegate, const QUrl& url) {
  if (!delegate) return;
  delegate->captureEngineDidFinalizeFile(&MobilityCoreCaptureEngine::shared(), url, false,
                                         MobilityCoreError::verificationFailed(QStringLiteral("Writer finish failed")));
}
