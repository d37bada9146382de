#include "recording/engine/sck/mobility_core_sck_engine.h"

#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "recording/appcore/mc_audio_pcm.h"
#include "recording/engine/primitives/mc_audio_feeder.h"
#include "recording/engine/primitives/mc_mic_capture.h"

#include <optional>
#include "recording/engine/sck/mobility_core_sck_pipeline.h"

#include <cmath>

std::optional<EngineFailure> MobilityCoreSCKEngine::setupMicrophone(MediaTime t0Host) {
  qlog(QStringLiteral("🎤 MobilityCore: Microphone capture ") +
       (options.captureMicrophone ? QStringLiteral("enabled") : QStringLiteral("disabled")));
  std::optional<QString> device;
  if (options.preferredMicUniqueID) {
    for (const auto& source : m_env.microphones)
      if (source.name == *options.preferredMicUniqueID) {
        device = source.name;
        qlog(QStringLiteral("🎤 MobilityCore: Using microphone device: %1 (%2)").arg(source.description, source.name));
        break;
      }
  }
  if (!device) qlog(QStringLiteral("🎤 MobilityCore: Using default microphone device"));
  m_t0Host = t0Host;
  std::weak_ptr<MobilityCoreSCKEngine> weak = weak_from_this();
  auto capture = MCMicCapture::make(
      m_audioQ.get(), device,
      [weak](const AudioSampleBuffer& buffer) {
        if (auto self = weak.lock()) self->handleMicrophoneSample(buffer);
      },
      options.audioSampleRate);
  if (!capture) {
    qlog(QStringLiteral("❌ MobilityCore: Failed to setup microphone: ") + capture.failure().description());
    return capture.failure();
  }
  m_micCap = capture.value();
  m_micCap->start();
  qlog(QStringLiteral("🎤 MobilityCore: Microphone capture started"));
  return std::nullopt;
}

void MobilityCoreSCKEngine::handleMicrophoneSample(const AudioSampleBuffer& captured) {
  // Sound that arrives while the stop drains the source ends where the picture ended: each file's
  // where its own picture did.
  const auto prepared = [this, &captured](int64_t endNs,
                                          const MCPauseTimeline& pauses) -> std::optional<AudioSampleBuffer> {
    std::optional<AudioSampleBuffer> kept =
        endNs > 0 ? mcSoundCapturedBefore(captured, MediaTime(endNs, MediaTime::kHostTimescale)) : captured;
    // Of a buffer captured across time zero only what came after it: placed whole at zero, it
    // would put the rest of the sound that much after its picture (the writer plays samples on
    // one after another), and the sound would end after the stop.
    if (kept) kept = mcSoundCapturedFrom(*kept, m_t0Host);
    if (!kept) return std::nullopt;
    // Cut by the same pauses as the picture, by when it was captured: the picture's ticks and the
    // sound then lose the same time.
    const std::optional<MCUnpausedSound> unpaused = mcSoundOutsidePauses(*kept, pauses);
    if (!unpaused) return std::nullopt;
    const AudioSampleBuffer retimed = retimedSampleBuffer(unpaused->buffer, m_t0Host, unpaused->pausedBefore);
    if (!retimed.isValid()) return std::nullopt;
    const qint32 rate = qint32(std::lround(options.audioSampleRate));
    return MCAudioPCM::processAppAudio(retimed, rate).value_or(retimed);
  };
  const int64_t endNs = m_stopHostNs.load();
  const std::vector<std::shared_ptr<Pipeline>> running = pipelines();
  if (running.empty()) {
    const std::optional<AudioSampleBuffer> processed = prepared(endNs, m_pauseTimeline);
    if (!processed) return;
    if (int(m_pendingAudioBuffers.size()) >= maxPendingAudioBuffers) {
      m_pendingAudioBuffers.pop_front();
      qlog(QStringLiteral("⚠️ MobilityCoreSCKEngine: Audio buffer limit reached, dropped oldest buffer"));
    }
    m_pendingAudioBuffers.push_back(*processed);
    return;
  }
  if (!m_pendingAudioBuffers.empty()) {
    for (const AudioSampleBuffer& held : m_pendingAudioBuffers)
      for (const auto& pipeline : running)
        if (pipeline->audioFeeder) pipeline->audioFeeder->enqueue(held);
    m_pendingAudioBuffers.clear();
  }
  // Each file's by its own stop and its own pauses.
  for (const auto& pipeline : running) {
    if (!pipeline->audioFeeder) continue;
    const int64_t ownEndNs = pipeline->stopHostNs.load();
    if (const std::optional<AudioSampleBuffer> own = prepared(ownEndNs > 0 ? ownEndNs : endNs, pipeline->pauses))
      pipeline->audioFeeder->enqueue(*own);
  }
}

void MobilityCoreSCKEngine::endEveryFilesSoundAtItsStop() {
  // The sound is cut by when it was captured (above), but a source whose buffers overlapped a
  // little was laid on continuously and runs that much ahead in the track: the track itself is
  // told where to end too.
  for (const auto& pipeline : pipelines()) {
    if (!pipeline->writer) continue;
    const int64_t ownEndNs = pipeline->stopHostNs.load();
    if (ownEndNs <= 0) continue;
    const MediaTime movieEnd = mcMovieEndAtStop(MediaTime(ownEndNs, MediaTime::kHostTimescale), pipeline->pauses, m_t0Host);
    pipeline->writer->endSoundAt(movieEnd);
  }
}

int MobilityCoreSCKEngine::pendingAudioBufferCount() const { return int(m_pendingAudioBuffers.size()); }

void MobilityCoreSCKEngine::flushPendingAudioToAllPipelines() {
  std::weak_ptr<MobilityCoreSCKEngine> weak = weak_from_this();
  m_audioQ->async([weak] {
    auto self = weak.lock();
    if (!self || self->m_pendingAudioBuffers.empty()) return;
    const auto running = self->pipelines();
    for (const AudioSampleBuffer& held : self->m_pendingAudioBuffers)
      for (const auto& pipeline : running)
        if (pipeline->audioFeeder) pipeline->audioFeeder->enqueue(held);
    self->m_pendingAudioBuffers.clear();
  });
}
