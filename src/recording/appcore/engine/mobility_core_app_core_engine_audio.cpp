#include "recording/appcore/engine/mobility_core_app_core_engine.h"

#include "platform/foundation/subsystem_diagnostics_buffer.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "recording/appcore/app_core_app_audio_sample_processor.h"
#include "recording/appcore/app_core_audio_only_pipeline.h"
#include "recording/appcore/app_core_audio_waveform_model.h"
#include "recording/appcore/app_core_av_capture_audio_input_capture.h"
#include "recording/appcore/app_core_session_audio.h"
#include "recording/appcore/engine/app_core_pipeline.h"
#include "recording/appcore/mc_audio_pcm.h"
#include "recording/engine/core/mobility_core_capture_engine.h"
#include "recording/engine/core/mobility_core_capture_engine_delegate.h"
#include "recording/engine/primitives/mc_audio_feeder.h"
#include "recording/engine/primitives/mc_mic_capture.h"

#include <QMutexLocker>
#include <QThread>
#include <cmath>

std::optional<EngineFailure> MobilityCoreAppCoreEngine::startPerAppExternalInputCapture() {
  if (!options.enableSystemAudioCapture) {
    qlog(QStringLiteral("🔊 AppCore: application audio disabled — skipping Per-App external input capture"));
    return std::nullopt;
  }
  if (!sessionRecordingAudioState) {
    qlog(QStringLiteral("🔊 AppCore: no session audio state — skipping Per-App external input capture"));
    return std::nullopt;
  }
  const PerAppAudioConfiguration* perApp = sessionRecordingAudioState->perAppAudio();
  if (!sessionRecordingAudioState->isPerAppAudio() || !perApp) {
    qlog(QStringLiteral("🔊 AppCore: not Per-App Audio mode — skipping external input capture"));
    return std::nullopt;
  }
  const std::optional<AudioInputDevice> device = resolveAudioInputDevice(perApp->captureDeviceUniqueID);
  if (!device) {
    qlog(QStringLiteral("❌ AppCore Per-App Audio: AVCapture could not resolve device uid=") + perApp->captureDeviceUniqueID);
    return EngineFailure(MobilityCoreError::make(MobilityCoreError::Kind::micDeviceUnavailable));
  }
  qlog(QStringLiteral("🔊 AppCore Per-App Audio: resolved input → AVCapture device=%1 (%2)")
           .arg(device->localizedName, device->uniqueID));
  std::weak_ptr<MobilityCoreAppCoreEngine> weak = weak_from_this();
  auto capture = AppCoreAVCaptureAudioInputCapture::make(
      m_audioQ.get(), *device,
      [weak](const AudioSampleBuffer& buffer) {
        if (auto self = weak.lock()) self->handlePerAppExternalInputSample(buffer);
      },
      options.audioSampleRate);
  if (!capture) return capture.failure();
  m_perAppVirtualInputAudioCapture = capture.value();
  m_perAppVirtualInputAudioCapture->samplesReceived.store(0);
  QString error;
  if (!m_perAppVirtualInputAudioCapture->startRunning(&error)) {
    qlog(QStringLiteral("❌ AppCore Per-App Audio: could not start the input capture - ") + error);
    return EngineFailure(MobilityCoreError::make(MobilityCoreError::Kind::micDeviceUnavailable));
  }
  // Its first buffers are the device settling and are dropped: the picture waits (bounded) until
  // the sound that is kept flows.
  for (int waited = 0; waited < 1200 && m_perAppVirtualInputAudioCapture->samplesReceived.load() <=
                                            AppCoreAVCaptureAudioInputCapture::warmupSamplesToDiscard;
       waited += 10)
    QThread::msleep(10);
  qlog(QStringLiteral("🔊 AppCore Per-App Audio: AVCapture session started for external audio input"));
  qlog(QStringLiteral("🔊 AppCore Per-App Audio recording started (external audio input capture)"));
  return std::nullopt;
}

// `buffer` is already on the file's clock.
void MobilityCoreAppCoreEngine::deliverMicrophoneBuffer(const AudioSampleBuffer& buffer,
                                                        const std::shared_ptr<Pipeline>& pipeline) {
  if (!pipeline->micAudioFeeder) return;
  const qint32 rate = qint32(std::lround(pipeline->options.audioSampleRate));
  const AudioSampleBuffer out = MCAudioPCM::processAppAudio(buffer, rate).value_or(buffer);
  pipeline->micAudioFeeder->enqueue(out);
}

namespace {
// The held buffer on the file's clock; none when all of it was captured before time zero. Of a
// buffer captured across time zero only what came after it is kept: placed whole at zero, it would
// put the rest of the sound that much after its picture (the writer plays samples on one after
// another), and the sound would end after the stop.
std::optional<AudioSampleBuffer> appCoreHeldOnTimeline(const AudioSampleBuffer& held, MediaTime anchor, MediaTime paused) {
  const auto& timings = held.timingEntries();
  if (!timings.empty() && timings.front().duration.isValid() &&
      timings.front().presentationTime + timings.front().duration <= anchor)
    return std::nullopt;
  const std::optional<AudioSampleBuffer> after = mcSoundCapturedFrom(held, anchor);
  if (!after) return std::nullopt;
  return retimedSampleBuffer(*after, anchor, paused);
}
}  // namespace

void MobilityCoreAppCoreEngine::handleMicrophoneSample(const AudioSampleBuffer& delivered, MediaTime anchor) {
  if (auto audioOnly = audioOnlyPipeline()) {
    audioOnly->appendMicrophoneSample(delivered);
    return;
  }
  // Sound that arrives while the stop drains the source ends where the picture ended.
  const int64_t endNs = m_soundEndNs.load();
  const std::optional<AudioSampleBuffer> kept =
      endNs > 0 ? mcSoundCapturedBefore(delivered, MediaTime(endNs, MediaTime::kHostTimescale)) : delivered;
  if (!kept) return;
  // The sound server hands buffers over in bursts, well after it captured them: each is placed
  // by when it was captured, so sound from inside a pause stays out even when it arrives after
  // the resume, sound from before it is kept even when it arrives during it, and only the pauses
  // that ended before it come off its time.
  const std::optional<MCUnpausedSound> unpaused = mcSoundOutsidePauses(*kept, m_pauseTimeline);
  if (!unpaused) return;
  const AudioSampleBuffer& buffer = unpaused->buffer;
  const MediaTime paused = unpaused->pausedBefore;
  const std::vector<std::shared_ptr<Pipeline>> live = pipelines();
  if (live.empty()) {
    if (int(m_pendingMicBuffers.size()) >= maxPendingMicBuffers) {
      m_pendingMicBuffers.pop_front();
      qlog(QStringLiteral("⚠️ AppCore: Mic buffer limit reached, dropped oldest buffer"));
    }
    m_pendingMicBuffers.push_back(buffer);
    return;
  }
  for (const AudioSampleBuffer& held : m_pendingMicBuffers)
    if (const auto placed = appCoreHeldOnTimeline(held, anchor, MediaTime::zero()))
      for (const auto& pipeline : live) deliverMicrophoneBuffer(*placed, pipeline);
  m_pendingMicBuffers.clear();
  if (const auto placed = appCoreHeldOnTimeline(buffer, anchor, paused))
    for (const auto& pipeline : live) deliverMicrophoneBuffer(*placed, pipeline);
}

void MobilityCoreAppCoreEngine::flushPendingMicBuffers(const std::shared_ptr<Pipeline>& pipeline) {
  std::weak_ptr<MobilityCoreAppCoreEngine> weak = weak_from_this();
  m_audioQ->async([weak, pipeline] {
    auto self = weak.lock();
    if (!self || self->m_pendingMicBuffers.empty()) return;
    const std::vector<std::shared_ptr<Pipeline>> targets =
        pipeline ? std::vector<std::shared_ptr<Pipeline>>{pipeline} : self->pipelines();
    const MediaTime anchor = self->anchorHostTime();
    const MediaTime paused = self->m_pauseTimeline.totalPausedHost();
    for (const AudioSampleBuffer& held : self->m_pendingMicBuffers)
      if (const auto placed = appCoreHeldOnTimeline(held, anchor, paused))
        for (const auto& target : targets) self->deliverMicrophoneBuffer(*placed, target);
    self->m_pendingMicBuffers.clear();
  });
}

void MobilityCoreAppCoreEngine::handlePerAppExternalInputSample(const AudioSampleBuffer& captured) {
  // The input starts before time zero is set: what it captured before is not part of the
  // recording, nor what arrives after the stop's moment.
  if (!m_anchored) return;
  std::optional<AudioSampleBuffer> kept = mcSoundCapturedFrom(captured, anchorHostTime());
  const int64_t endNs = m_soundEndNs.load();
  if (kept && endNs > 0) kept = mcSoundCapturedBefore(*kept, MediaTime(endNs, MediaTime::kHostTimescale));
  if (!kept) return;
  for (const auto& pipeline : pipelines()) {
    if (!pipeline->perAppExternalInputProcessor) continue;
    MediaTime anchor = pipeline->anchorHostTime;
    AudioSampleBuffer buffer = *kept;
    if (pipeline->pauseTimeline) {
      // Cut by the same pauses as the picture, by when it was captured.
      const std::optional<MCUnpausedSound> unpaused = mcSoundOutsidePauses(*kept, *pipeline->pauseTimeline);
      if (!unpaused) continue;
      buffer = unpaused->buffer;
      if (unpaused->pausedBefore.isValid() && unpaused->pausedBefore.value() > 0) anchor = anchor + unpaused->pausedBefore;
    }
    pipeline->perAppExternalInputProcessor->process(buffer, anchor);
  }
}

bool MobilityCoreAppCoreEngine::pause() {
  if (audioOnlyPipeline()) return pauseAudioOnly();
  if (state() != MobilityCoreState::recording) return false;
  bool paused = false;
  // The microphone's sound still held for the pipelines, or waiting in their feeders for a writer
  // that is behind, was captured before this moment and is placed on the file's time: it stays.
  // The pause timeline cuts every later buffer by when it was captured.
  m_videoQ->sync([&] { paused = m_pauseTimeline.pause(MediaTime::hostNow()); });
  if (!paused) return false;
  setState(MobilityCoreState::paused);
  appendDiagnostics(QStringLiteral("appcore.pause"), QStringLiteral("AppCore screen recording paused"));
  return true;
}

bool MobilityCoreAppCoreEngine::resume() {
  if (audioOnlyPipeline()) return resumeAudioOnly();
  if (state() != MobilityCoreState::paused) return false;
  bool resumed = false;
  m_videoQ->sync([&] { resumed = m_pauseTimeline.resume(MediaTime::hostNow()); });
  if (!resumed) return false;
  setState(MobilityCoreState::recording);
  appendDiagnostics(QStringLiteral("appcore.resume"), QStringLiteral("AppCore screen recording resumed"));
  return true;
}

bool MobilityCoreAppCoreEngine::pauseAudioOnly() {
  auto pipeline = audioOnlyPipeline();
  if (!pipeline || state() != MobilityCoreState::recording) return false;
  // What waits in the feeder for a writer that is behind was captured before the pause and
  // belongs in the file: emptying it would cut a hole into the sound just before the pause.
  if (!pipeline->pauseTimeline().pause(MediaTime::hostNow())) return false;
  setState(MobilityCoreState::paused);
  Scheduler::main().async([] { AppCoreAudioWaveformModel::shared().setPaused(true); });
  appendDiagnostics(QStringLiteral("appcore.pause"), QStringLiteral("AppCore audio-only paused"));
  return true;
}

bool MobilityCoreAppCoreEngine::resumeAudioOnly() {
  auto pipeline = audioOnlyPipeline();
  if (!pipeline || state() != MobilityCoreState::paused) return false;
  if (!pipeline->pauseTimeline().resume(MediaTime::hostNow())) return false;
  setState(MobilityCoreState::recording);
  Scheduler::main().async([] { AppCoreAudioWaveformModel::shared().setPaused(false); });
  appendDiagnostics(QStringLiteral("appcore.resume"), QStringLiteral("AppCore audio-only resumed"));
  return true;
}

