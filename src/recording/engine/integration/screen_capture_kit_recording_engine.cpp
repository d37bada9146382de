#include "recording/engine/integration/screen_capture_kit_recording_engine.h"

#include "platform/foundation/log.h"
#include "recording/manager/recording_orchestrator.h"

#include <QStringList>

ScreenCaptureKitRecordingEngine::ScreenCaptureKitRecordingEngine(RecordingOrchestrator& orchestrator,
                                                                 RecordingIntegrationBridge* integration)
    : m_orchestrator(orchestrator), m_integration(integration) {}

ScreenCaptureKitRecordingEngine& ScreenCaptureKitRecordingEngine::shared() {
  static ScreenCaptureKitRecordingEngine* instance = [] {
    auto* engine = new ScreenCaptureKitRecordingEngine(RecordingOrchestrator::shared());
    ScreenRecordingEngineService::install(engine);
    return engine;
  }();
  return *instance;
}

RecordingIntegrationBridge* ScreenCaptureKitRecordingEngine::integration() const {
  return m_integration ? m_integration : m_orchestrator.integration();
}

void ScreenCaptureKitRecordingEngine::startRecording(const QString& quality, bool showCursor,
                                                     RecordingStartCompletion completion) {
  qlog(QStringLiteral("🎬 Quillora: Starting recording with quality=%1, showCursor=%2")
           .arg(quality, showCursor ? QStringLiteral("true") : QStringLiteral("false")));
  m_recordedFiles.clear();
  m_currentError.reset();
  m_manualStopRequested = false;
  if (RecordingStartCompletion previous = std::exchange(m_startCompletion, nullptr))
    previous(EngineFailure(recordingOperationCancelledError()));
  m_startCompletion = std::move(completion);
  const quint64 number = ++m_startNumber;
  const RecordingStartPlan plan = m_orchestrator.makeStartPlan(quality, showCursor);
  const RecordingPendingTargets pending = m_orchestrator.pendingTargets();
  m_orchestrator.start(plan, pending, [this, number](const std::optional<EngineFailure>& failure) {
    handleStartResult(number, failure);
  });
}

void ScreenCaptureKitRecordingEngine::handleStartResult(quint64 start, const std::optional<EngineFailure>& failure) {
  if (start != m_startNumber) return;  // a replaced start: its caller was answered already
  if (!failure) {
    qlog(QStringLiteral("🎬 Quillora: Recording started successfully"));
    if (RecordingStartCompletion completion = std::exchange(m_startCompletion, nullptr)) completion(std::nullopt);
    return;
  }
  qlog(QStringLiteral("❌ Quillora: Failed to start recording: ") + failure->description());
  m_currentError = failure;
  if (RecordingStartCompletion completion = std::exchange(m_startCompletion, nullptr)) completion(failure);
}

void ScreenCaptureKitRecordingEngine::stopRecording(RecordingStopCompletion completion) {
  qlog(QStringLiteral("🎬 Quillora: Stopping recording"));
  m_manualStopRequested = true;
  if (RecordingStopCompletion previous = std::exchange(m_stopCompletion, nullptr))
    previous(EngineResult<QList<QUrl>>(EngineFailure(recordingOperationCancelledError())));
  m_stopCompletion = std::move(completion);
  const quint64 number = ++m_stopNumber;
  RecordingIntegrationBridge* bridge = integration();
  if (!bridge) {
    handleStopResult(number, EngineResult<QList<QUrl>>(EngineFailure(
                                 MobilityCoreError::engineError(QStringLiteral("Screen recording is not part of this build")))));
    return;
  }
  bridge->stop([this, number](const EngineResult<QList<QUrl>>& result) { handleStopResult(number, result); });
}

void ScreenCaptureKitRecordingEngine::handleStopResult(quint64 stop, const EngineResult<QList<QUrl>>& result) {
  if (stop != m_stopNumber) return;
  if (result.ok()) {
    QStringList names;
    for (const QUrl& url : result.value()) names << url.toString();
    // A file whose writer failed (a full disk) is kept but ends early: no success to speak of.
    RecordingIntegrationBridge* bridge = integration();
    const QList<QUrl> cutShort = bridge ? bridge->filesCutShortAtLastStop() : QList<QUrl>();
    if (cutShort.isEmpty())
      qlog(QStringLiteral("🎬 Quillora: Recording stopped successfully. Files: [") + names.join(QStringLiteral(", ")) +
           QLatin1Char(']'));
    else
      qlog(QStringLiteral("⚠️ Quillora: Recording stopped, %1 of %2 file(s) cut short by a writing failure. Files: [")
               .arg(cutShort.size())
               .arg(names.size()) +
           names.join(QStringLiteral(", ")) + QLatin1Char(']'));
    m_recordedFiles = result.value();
    if (RecordingStopCompletion completion = std::exchange(m_stopCompletion, nullptr)) completion(result);
    return;
  }
  qlog(QStringLiteral("❌ Quillora: Failed to stop recording: ") + result.failure().description());
  m_currentError = result.failure();
  if (RecordingStopCompletion completion = std::exchange(m_stopCompletion, nullptr)) completion(result);
}
