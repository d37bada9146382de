#include "recording/appcore/app_core_app_audio_sample_processor.h"

#include "platform/foundation/log.h"
#include "recording/engine/primitives/mc_audio_feeder.h"
#include "recording/engine/primitives/mc_pause_timeline.h"

AppCoreAppAudioSampleProcessor::AppCoreAppAudioSampleProcessor(std::shared_ptr<MCAudioFeeder> feeder,
                                                               const MobilityCoreOptions& options, QString logPrefix)
    : m_appAudioFeeder(std::move(feeder)),
      m_options(options),
      m_expectedSampleRateInt(MCAudioPCM::roundedRate(options.audioSampleRate).value_or(48000)),
      m_outFormatDesc(MCAudioPCM::makeFormatDescription(m_expectedSampleRateInt, 2)),
      m_logPrefix(std::move(logPrefix)) {
  // The converter brings every other rate to what the writer expects, not to a fixed 48 kHz.
  m_sampleRateConverter.targetSampleRate = m_expectedSampleRateInt;
  m_sampleRateConverter.supportedInputRates.insert(m_expectedSampleRateInt);
}

std::optional<int32_t> AppCoreAppAudioSampleProcessor::sampleRate(const AudioSampleBuffer& buffer) {
  if (!buffer.isValid()) return std::nullopt;
  return MCAudioPCM::roundedRate(buffer.sampleRate());
}

void AppCoreAppAudioSampleProcessor::enqueue(const AudioSampleBuffer& buffer) {
  if (m_appAudioFeeder) m_appAudioFeeder->enqueue(buffer);
}

void AppCoreAppAudioSampleProcessor::process(const AudioSampleBuffer& buffer, MediaTime anchorHostTime) {
  if (!m_options.enableSystemAudioCapture || !buffer.isValid() || !buffer.isDataReady()) return;
  if (!m_didLogAudioFormat) {
    qlog(QStringLiteral("🎧 ") + m_logPrefix + QStringLiteral(": Audio processing started"));
    if (const auto d = MCAudioPCM::formatDescription(buffer)) {
      m_didLogAudioFormat = true;
      qlog(QStringLiteral("🎧 %1: inRate=%2Hz ch=%3 bpc=%4 flags=%5")
               .arg(m_logPrefix)
               .arg(MCAudioPCM::roundedRate(d->sampleRate).value_or(0))
               .arg(d->channelsPerFrame)
               .arg(d->bitsPerChannel)
               .arg(d->formatFlags));
    }
  }
  const AudioSampleBuffer retimed = retimedSampleBuffer(buffer, anchorHostTime, MediaTime::zero());
  const std::optional<int32_t> rate = sampleRate(retimed);
  if (!rate || *rate == m_expectedSampleRateInt) {
    if (!m_outFormatDesc) return enqueue(retimed);
    auto pcm = MCAudioPCM::floatSamples(retimed);
    if (!pcm) {
      qlog(QStringLiteral("⚠️ ") + m_logPrefix + QStringLiteral(": Decoding failed, using passthrough (original buffer)"));
      return enqueue(retimed);
    }
    std::vector<float> processed = pcm->samples;
    m_audioLevelNormalizer.process(processed);
    m_appAudioProcessor.process(processed);
    if (auto out = MCAudioPCM::makeSampleBuffer(*m_outFormatDesc, std::move(processed), pcm->frames, pcm->presentationTime))
      return enqueue(*out);
    qlog(QStringLiteral("⚠️ ") + m_logPrefix +
         QStringLiteral(": Buffer creation failed after processing, using unprocessed samples (fallback)"));
    if (auto plain = MCAudioPCM::makeSampleBuffer(*m_outFormatDesc, std::move(pcm->samples), pcm->frames,
                                                  pcm->presentationTime))
      return enqueue(*plain);
    return enqueue(retimed);
  }
  if (auto converted = m_sampleRateConverter.convert(retimed)) {
    // The resampler may still be filling its filter: an empty result is not a failure.
    if (converted->frameCount() > 0) enqueue(*converted);
    return;
  }
  if (!m_didWarnSampleRate) {
    m_didWarnSampleRate = true;
    qlog(QStringLiteral("⚠️ %1: Sample rate conversion failed for %2Hz → %3Hz. Falling back to passthrough.")
             .arg(m_logPrefix)
             .arg(*rate)
             .arg(m_expectedSampleRateInt));
  }
  enqueue(retimed);
}

void AppCoreAppAudioSampleProcessor::finish() {
  if (auto tail = m_sampleRateConverter.flush()) enqueue(*tail);
}
