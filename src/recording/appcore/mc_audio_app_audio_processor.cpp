#include "recording/appcore/mc_audio_app_audio_processor.h"

#include <algorithm>
#include <cmath>

MCAudioAppAudioProcessor::MCAudioAppAudioProcessor(float rate)
    : sampleRate(rate),
      attackCoeff(std::exp(-1.0f / (20.0f * rate / 1000.0f))),
      releaseCoeff(std::exp(-1.0f / (150.0f * rate / 1000.0f))),
      lookAheadSamples(2 * int(std::trunc(rate * 0.005f))) {}

void MCAudioAppAudioProcessor::process(std::vector<float>& samples) {
  const size_t count = samples.size();
  if (count == 0) return;
  const size_t ahead = size_t(std::max(lookAheadSamples / 2, 0));
  for (size_t j = 0; j < count; ++j) {
    const float a = samples[j + std::min(count - 1 - j, ahead)];  // read before sample j changes
    float& x = samples[j];
    if (!std::isfinite(x)) continue;
    const float magnitude = std::fabs(x);
    const float c = magnitude > envelope ? attackCoeff : releaseCoeff;
    envelope = envelope * c + (1.0f - c) * magnitude;
    if (!(std::isfinite(envelope) && envelope > 0.0f)) {
      envelope = 0.0001f;
      continue;
    }
    float g = 1.0f;
    if (envelope > 0.0001f && envelope > thresholdLinear)
      g = ((envelope - thresholdLinear) / 3.0f + thresholdLinear) / envelope;
    if (!(std::isfinite(g) && g > 0.0f)) {
      compressionGain = 1.0f;
      continue;
    }
    compressionGain += (g - compressionGain) * 0.1f;
    x *= compressionGain;
    const float aheadMagnitude = std::fabs(a);
    if (aheadMagnitude > 0.0001f && compressionGain > 0.0001f && compressionGain * aheadMagnitude > limitThresholdLinear) {
      const float m = limitThresholdLinear / (compressionGain * aheadMagnitude);
      if (!(std::isfinite(m) && m > 0.0f)) continue;
      x *= m;
    }
    x = std::clamp(x, -1.0f, 1.0f);
  }
  // Every sample ends within full scale: the ones skipped above (non-finite, or a limiter factor
  // that could not be applied) as well, not only those beyond 1.1.
  for (float& x : samples) {
    if (std::isnan(x)) x = 1.0f;
    else x = std::clamp(x, -1.0f, 1.0f);
  }
}
