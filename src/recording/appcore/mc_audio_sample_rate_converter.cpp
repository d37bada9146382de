#include "recording/appcore/mc_audio_sample_rate_converter.h"

#include "platform/foundation/log.h"
#include "recording/appcore/mc_audio_pcm.h"

#include <cmath>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

MCAudioSampleRateConverter::MCAudioSampleRateConverter() = default;

MCAudioSampleRateConverter::~MCAudioSampleRateConverter() { swr_free(&m_swr); }

bool MCAudioSampleRateConverter::configure(int32_t inputRate) {
  swr_free(&m_swr);
  inputSampleRate = inputRate;
  conversionRatio = float(inputRate) / float(targetSampleRate);
  QString ratio = QString::number(double(conversionRatio), 'g', 7);  // single precision, shortest
  if (!ratio.contains(QLatin1Char('.')) && !ratio.contains(QLatin1Char('e'))) ratio += QStringLiteral(".0");
  qlog(QStringLiteral("🎵 MCAudioSampleRateConverter: Configured for %1Hz → %2Hz (ratio: %3)")
           .arg(inputRate)
           .arg(targetSampleRate)
           .arg(ratio));
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  if (swr_alloc_set_opts2(&m_swr, &stereo, AV_SAMPLE_FMT_FLT, targetSampleRate, &stereo, AV_SAMPLE_FMT_FLT, inputRate, 0,
                          nullptr) < 0 ||
      swr_init(m_swr) < 0) {
    swr_free(&m_swr);
    return false;
  }
  return true;
}

std::vector<float> MCAudioSampleRateConverter::drain(const float* in, int inFrames) {
  std::vector<float> out;
  if (!m_swr) return out;
  const int capacity = swr_get_out_samples(m_swr, inFrames);
  if (capacity <= 0) return out;
  out.resize(size_t(capacity) * 2);
  uint8_t* outPlane = reinterpret_cast<uint8_t*>(out.data());
  const uint8_t* inPlane = reinterpret_cast<const uint8_t*>(in);
  const int produced = swr_convert(m_swr, &outPlane, capacity, in ? &inPlane : nullptr, inFrames);
  out.resize(produced > 0 ? size_t(produced) * 2 : 0);
  return out;
}

std::vector<float> MCAudioSampleRateConverter::resample(const std::vector<float>& samples) {
  return drain(samples.data(), int(samples.size() / 2));
}

std::optional<AudioSampleBuffer> MCAudioSampleRateConverter::convert(const AudioSampleBuffer& buffer) {
  if (!buffer.isValid() || !buffer.isDataReady()) return std::nullopt;
  const auto rate = MCAudioPCM::roundedRate(buffer.sampleRate());
  if (!rate) return std::nullopt;
  if (*rate == targetSampleRate) return buffer;
  if (!supportedInputRates.count(*rate)) {
    qlog(QStringLiteral("⚠️ MCAudioSampleRateConverter: Unsupported input rate %1Hz").arg(*rate));
    return std::nullopt;
  }
  auto pcm = MCAudioPCM::floatSamples(buffer);
  if (!pcm) return std::nullopt;
  if (*rate != inputSampleRate && !configure(*rate)) return std::nullopt;
  if (!m_swr) return std::nullopt;
  // The output's first frame was taken in before this buffer by the samples still in the filter.
  const int64_t delayFrames = swr_get_delay(m_swr, targetSampleRate);
  std::vector<float> out = resample(pcm->samples);
  const int64_t frames = int64_t(out.size() / 2);
  MediaTime start = pcm->presentationTime;
  if (start.isValid()) start = start - MediaTime(delayFrames, targetSampleRate);
  if (start.isValid()) m_nextTime = start + MediaTime(frames, targetSampleRate);
  const auto description = MCAudioPCM::makeFormatDescription(targetSampleRate, 2);
  if (!description) return std::nullopt;
  return MCAudioPCM::makeSampleBuffer(*description, std::move(out), frames, start);
}

std::optional<AudioSampleBuffer> MCAudioSampleRateConverter::flush() {
  if (!m_swr) return std::nullopt;
  std::vector<float> out = drain(nullptr, 0);
  if (out.empty()) return std::nullopt;
  const int64_t frames = int64_t(out.size() / 2);
  const auto description = MCAudioPCM::makeFormatDescription(targetSampleRate, 2);
  if (!description) return std::nullopt;
  return MCAudioPCM::makeSampleBuffer(*description, std::move(out), frames,
                                      m_nextTime.isValid() ? m_nextTime : MediaTime::zero());
}
