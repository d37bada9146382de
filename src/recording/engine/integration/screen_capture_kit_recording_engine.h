#pragma once

#include "recording/engine/core/recording_completions.h"
#include "recording/engine/core/recording_integration_bridge.h"

#include <QList>
#include <QUrl>
#include <optional>

class RecordingOrchestrator;

// The door through which the recording manager starts and stops a screen recording: the start
// goes through the orchestration to the integration, the stop straight to the integration. Each
// caller's completion is answered exactly once: a start or stop replaced by a newer one before
// its answer is answered as cancelled, and a late answer meant for it is dropped. Main thread.
class ScreenCaptureKitRecordingEngine final : public ScreenRecordingEngineService {
 public:
  // The integration is the orchestrator's unless given.
  explicit ScreenCaptureKitRecordingEngine(RecordingOrchestrator& orchestrator,
                                           RecordingIntegrationBridge* integration = nullptr);
  // Over the shared orchestrator; installed as the recording manager's screen engine.
  static ScreenCaptureKitRecordingEngine& shared();

  void startRecording(const QString& quality, bool showCursor, RecordingStartCompletion completion) override;
  void stopRecording(RecordingStopCompletion completion) override;

  const QList<QUrl>& recordedFiles() const { return m_recordedFiles; }
  const std::optional<EngineFailure>& currentError() const { return m_currentError; }
  bool manualStopRequested() const { return m_manualStopRequested; }

 private:
  RecordingIntegrationBridge* integration() const;
  void handleStartResult(quint64 start, const std::optional<EngineFailure>& failure);
  void handleStopResult(quint64 stop, const EngineResult<QList<QUrl>>& result);

  RecordingOrchestrator& m_orchestrator;
  RecordingIntegrationBridge* m_integration;
  RecordingStartCompletion m_startCompletion;
  RecordingStopCompletion m_stopCompletion;
  QList<QUrl> m_recordedFiles;
  std::optional<EngineFailure> m_currentError;
  bool m_manualStopRequested = false;
  quint64 m_startNumber = 0;
  quint64 m_stopNumber = 0;
};
