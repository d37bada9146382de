#include "recording/appcore/engine/mobility_core_app_core_engine.h"

#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/subsystem_diagnostics_buffer.h"
#include "recording/appcore/app_core_audio_only_pipeline.h"
#include "recording/appcore/app_core_audio_waveform_model.h"
#include "recording/appcore/app_core_av_capture_audio_input_capture.h"
#include "recording/appcore/engine/app_core_pipeline.h"
#include "recording/appcore/engine/app_core_sink.h"
#include "recording/appcore/mobility_core_engine_file_reports.h"
#include "recording/engine/core/mobility_core_capture_engine.h"
#include "recording/engine/core/mobility_core_capture_engine_delegate.h"
#include "recording/engine/core/mobility_core_verifier.h"
#include "recording/engine/core/pip_camera_feed.h"
#include "recording/engine/primitives/mc_mic_capture.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QSemaphore>
#include <future>

namespace {
constexpr int kAppCoreVerifyAttempts = 3;
constexpr qint64 kAppCoreVerifyDelayNs = 150000000;
constexpr int kAppCoreAudioOnlyFinishMs = 60000;

// Whether a finished screen recording is what its pipeline promised.
bool appCoreFilePasses(const std::optional<MobilityCoreVerifier::Result>& result, bool expectAudio, bool expectTwo) {
  if (!result || !result->hasVideo || result->duration.seconds() <= 0) return false;
  if (!expectAudio) return true;
  return result->hasAudio && (!expectTwo || result->audioTrackCount >= 2);
}
}  // namespace

void MobilityCoreAppCoreEngine::stop(std::function<void()> completion) {
  onControl([completion](MobilityCoreAppCoreEngine& engine) { engine.runStop(completion); });
}

void MobilityCoreAppCoreEngine::runStop(std::function<void()> completion) {
  const auto done = [this, completion] {
    onMain([completion](MobilityCoreAppCoreEngine&) {
      if (completion) completion();
    });
  };
  const MobilityCoreState current = state();
  if (current != MobilityCoreState::recording && current != MobilityCoreState::paused) return done();
  if (auto audioOnly = audioOnlyPipeline()) {
    stopAudioOnly(audioOnly);
    return done();
  }
  {
    QMutexLocker locker(&m_contentCacheLock);
    m_cachedShareableContent.reset();
  }
  targetSCWindow.reset();
  targetWindowID.reset();
  targetOwnAppRegionFallback.reset();
  setState(MobilityCoreState::stopping);
  m_exclusionMonitor.stopMonitoring();

  // The picture ends now; the sound of the same moment is still on its way from its sources (a
  // latency late) and is waited for, then everything after the moment is cut off.
  // The moment is the end of the tick the stop came in: that tick's picture lasts to there, and
  // the sound does too, rather than ending up to a tick (33 ms at 30 fps) before the picture.
  const std::vector<std::shared_ptr<Pipeline>> live = pipelines();
  int64_t stopNs = MediaTime::hostNow().convertScale(MediaTime::kHostTimescale).value();
  if (!live.empty() && live.front()->stream) stopNs = live.front()->stream->tickBoundaryFromNs(stopNs);
  const MediaTime stopHost(stopNs, MediaTime::kHostTimescale);
  m_soundEndNs.store(stopNs);
  appendDiagnostics(QStringLiteral("appcore.stop"), QStringLiteral("stop() entered .stopping"),
                    QStringLiteral("pipelines=%1").arg(live.size()));
  {
    std::vector<std::future<void>> stops;
    for (const auto& pipeline : live)
      stops.push_back(std::async(std::launch::async, [pipeline, stopHost] { pipeline->stopStream(stopHost); }));
    if (m_micCap) m_micCap->drainUntil(stopHost);
    for (auto& f : stops) f.wait();
  }
  if (m_perAppVirtualInputAudioCapture) {
    m_perAppVirtualInputAudioCapture->stop();
    m_perAppVirtualInputAudioCapture.reset();
  }
  qlog(QStringLiteral("🔊 AppCore Per-App Audio cleanup completed (if external input capture was active)"));
  if (m_micCap) {
    m_micCap->stop();  // waits for what is already queued on the audio queue
    m_micCap.reset();
    qlog(QStringLiteral("🎤 AppCore: Microphone capture stopped"));
  }
  appCoreRunBounded(*m_audioQ, [this] { m_pendingMicBuffers.clear(); });
  if (PipCameraFeed* camera = PipCameraFeed::installed()) camera->stop();

  std::vector<std::shared_ptr<Pipeline>> stopping;
  {
    QMutexLocker locker(&m_fieldsLock);
    stopping = std::move(m_pipelines);
    m_pipelines.clear();
    m_builtPipelines.clear();
  }
  setState(MobilityCoreState::finalizing);
  {
    QMutexLocker locker(&m_fieldsLock);
    m_finalizingPipelines.insert(m_finalizingPipelines.end(), stopping.begin(), stopping.end());
  }
  {
    std::vector<std::future<void>> finishes;
    for (const auto& pipeline : stopping)
      finishes.push_back(std::async(std::launch::async, [this, pipeline] { finalizePipeline(pipeline); }));
    for (auto& f : finishes) f.wait();
  }
  {
    QMutexLocker locker(&m_fieldsLock);
    m_finalizingPipelines.clear();
  }
  setState(MobilityCoreState::idle);
  appendDiagnostics(QStringLiteral("appcore.stop"), QStringLiteral("stop() completed; state=.idle"));
  sessionRecordingAudioState.reset();
  done();
}

void MobilityCoreAppCoreEngine::finalizePipeline(const std::shared_ptr<Pipeline>& pipeline) {
  const Pipeline::FinishOutcome outcome = pipeline->finish();
  // Where the writer finished it: its folder may have been moved while it recorded.
  const QString finished = pipeline->writer && pipeline->writer->writer ? pipeline->writer->writer->path() : QString();
  const QUrl url = finished.isEmpty() ? pipeline->outputURL : QUrl::fromLocalFile(finished);
  const RecordingFrameCounts counts = pipeline->frameCounts();
  if (counts.skipped > 0) {
    qlog(QStringLiteral("⚠️ AppCore Pipeline: Dropped %1 frames during recording (%2)").arg(counts.skipped).arg(counts.summary()));
    SubsystemDiagnosticsBuffer::appCore().append(SubsystemDiagnosticsBuffer::Level::warning, QStringLiteral("frames.dropped"),
                                                 QStringLiteral("Dropped %1 frames").arg(counts.skipped),
                                                 url.toLocalFile() + QLatin1Char('\n') + counts.summary());
  }
  onMain([url, counts](MobilityCoreAppCoreEngine& engine) {
    if (engine.delegate) engine.delegate->captureEngineDidCountFrames(&MobilityCoreCaptureEngine::shared(), url, counts);
  });
  if (outcome == Pipeline::FinishOutcome::cutShort) {
    // What was kept of a file removed with its folder is in another folder now.
    const QUrl kept = QUrl::fromLocalFile(pipeline->writer->writer->path());
    const QString reason = pipeline->cutShortReason();
    onMain([kept, reason](MobilityCoreAppCoreEngine& engine) { notifyFileCutShort(engine.delegate, kept, reason); });
    return;
  }
  if (outcome != Pipeline::FinishOutcome::saved) {
    qlog(QStringLiteral("❌ MobilityCoreAppCoreEngine: Pipeline finish() returned false for ") +
         QFileInfo(url.toLocalFile()).fileName());
    onMain([url](MobilityCoreAppCoreEngine& engine) { notifyWriterFinishFailed(engine.delegate, url); });
    return;
  }
  const auto result = MobilityCoreVerifier::verifyWithRetries(url, kAppCoreVerifyAttempts, kAppCoreVerifyDelayNs);
  const bool verified =
      appCoreFilePasses(result, pipeline->verificationExpectAudio, pipeline->verificationExpectTwoAudioTracks);
  onMain([url, verified](MobilityCoreAppCoreEngine& engine) { notifyFileVerified(engine.delegate, url, verified); });
}

void MobilityCoreAppCoreEngine::stopAudioOnly(const std::shared_ptr<AppCoreAudioOnlyPipeline>& pipeline) {
  setState(MobilityCoreState::stopping);
  const MediaTime stopHost = MediaTime::hostNow();
  pipeline->setEndHostTime(stopHost);
  // The sound server hands the sound over a latency late (more on a busy machine): what was
  // captured up to the stop is waited for, or the file ends that much before the user stopped.
  if (m_micCap) m_micCap->drainUntil(stopHost);
  qlog(QStringLiteral("🎙️ AppCore: audio-only recording ran %1 s, pauses left out").arg(pipeline->recordedSeconds(), 0, 'f', 3));
  if (m_perAppVirtualInputAudioCapture) {
    m_perAppVirtualInputAudioCapture->stop();
    m_perAppVirtualInputAudioCapture.reset();
  }
  if (m_micCap) {
    m_micCap->stop();
    m_micCap.reset();
  }
  appCoreRunBounded(*m_audioQ, [this] { m_pendingMicBuffers.clear(); });
  {
    QMutexLocker locker(&m_fieldsLock);
    m_audioOnlyPipeline.reset();
  }
  setState(MobilityCoreState::finalizing);
  auto finished = std::make_shared<QSemaphore>();
  auto written = std::make_shared<std::atomic<bool>>(false);
  pipeline->finish([finished, written](bool ok) {
    written->store(ok);
    finished->release();
  });
  const bool ok = finished->tryAcquire(1, kAppCoreAudioOnlyFinishMs) && written->load();
  const QUrl url = pipeline->outputURL();
  onMain([url, ok](MobilityCoreAppCoreEngine& engine) {
    if (engine.delegate)
      engine.delegate->captureEngineDidFinalizeFile(
          &MobilityCoreCaptureEngine::shared(), url, ok,
          ok ? std::nullopt
             : std::optional<MobilityCoreError>(MobilityCoreError::verificationFailed(QStringLiteral("Audio writer finish failed"))));
    AppCoreAudioWaveformModel::shared().markFinished(ok ? std::optional<QUrl>(url) : std::nullopt);
  });
  setState(MobilityCoreState::idle);
  sessionRecordingAudioState.reset();
  appendDiagnostics(QStringLiteral("appcore.stop"), QStringLiteral("AppCore audio-only stop completed; state=.idle"));
}
