#include "recording/engine/primitives/mc_mic_sample_shaper.h"

#include <cmath>

void MCMicSampleShaper::restart() {
  m_samplesReceived = 0;
  m_fadeInSamplesRemaining = fadeInDurationSamples;
}

std::optional<AudioSampleBuffer> MCMicSampleShaper::shape(const AudioSampleBuffer& buffer) {
  if (!buffer.isValid() || !buffer.isDataReady()) return std::nullopt;
  ++m_samplesReceived;
  if (m_fadeInSamplesRemaining > 0) {
    AudioSampleBuffer faded = applyFadeIn(buffer);
    m_fadeInSamplesRemaining = std::max<int64_t>(0, m_fadeInSamplesRemaining - buffer.frameCount());
    return faded;
  }
  return buffer;
}

AudioSampleBuffer MCMicSampleShaper::applyFadeIn(const AudioSampleBuffer& buffer) {
  if (!buffer.isValid() || buffer.frameCount() <= 0) return buffer;
  // Two-channel float view: our buffers are interleaved float already; other layouts are
  // brought to two channels (one channel doubled, extra channels dropped).
  const auto& in = buffer.samples();
  const int channels = buffer.channels();
  const int64_t frames = buffer.frameCount();
  std::vector<float> stereo(size_t(frames) * 2);
  for (int64_t f = 0; f < frames; ++f) {
    const float left = in[size_t(f * channels)];
    const float right = channels > 1 ? in[size_t(f * channels + 1)] : left;
    stereo[size_t(f * 2)] = left;
    stereo[size_t(f * 2 + 1)] = right;
  }
  const size_t values = stereo.size();
  int64_t rampLength = 0;
  if (values > 9599) rampLength = 4800;
  else if (values >= 2) rampLength = int64_t(values / 2);
  rampLength = std::min(rampLength, frames);
  for (int64_t i = 0; i < rampLength; ++i) {
    // A one-frame ramp has no slope to follow: it starts from silence.
    const float position = rampLength > 1 ? float(i) / float(rampLength - 1) : 0.0f;
    const float gain = (1.0f - std::cos(position * 3.1415925f)) * 0.5f;
    stereo[size_t(i * 2)] *= gain;
    stereo[size_t(i * 2 + 1)] *= gain;
  }
  AudioSampleBuffer out(std::move(stereo), 2, buffer.sampleRate(), buffer.presentationTime());
  return out;
}
