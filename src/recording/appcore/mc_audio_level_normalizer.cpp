#include "recording/appcore/mc_audio_level_normalizer.h"

#include <algorithm>
#include <cmath>

MCAudioLevelNormalizer::MCAudioLevelNormalizer(float rate)
    : sampleRate(rate),
      attackCoeff(std::exp(-1.0f / (10.0f * rate / 1000.0f))),
      releaseCoeff(std::exp(-1.0f / (100.0f * rate / 1000.0f))) {}

void MCAudioLevelNormalizer::process(std::vector<float>& samples) {
  const size_t n = samples.size();
  const size_t pairs = n / 2;
  // The look-ahead average of every pair comes from prefix sums over the samples as they arrived
  // (not yet scaled), which is what recomputing each window would read. Non-finite pairs count
  // as silence, so one bad sample cannot poison the windows around it.
  m_prefix.assign(pairs + 1, 0.0);
  for (size_t p = 0; p < pairs; ++p) {
    const float l = samples[2 * p];
    const float r = samples[2 * p + 1];
    const double mean = std::isfinite(l) && std::isfinite(r) ? (double(std::fabs(l)) + double(std::fabs(r))) * 0.5 : 0.0;
    m_prefix[p + 1] = m_prefix[p] + mean;
  }
  for (size_t i = 0; i + 1 < n; i += 2) {
    float& left = samples[i];
    float& right = samples[i + 1];
    if (!std::isfinite(left) || !std::isfinite(right)) {
      left = 0.0f;
      right = 0.0f;
      continue;
    }
    const float peak = std::max(std::fabs(left), std::fabs(right));
    const float c = peak > peakHold ? attackCoeff : releaseCoeff;
    peakHold = peakHold * c + (1.0f - c) * peak;
    const float peakGain = peakHold <= 0.0f ? 1.0f : targetPeakLevel / peakHold;

    const size_t end = std::min(i + 4800, n);
    const size_t windowPairs = (end - i) / 2;
    const size_t first = i / 2;
    const float average = windowPairs ? float((m_prefix[first + windowPairs] - m_prefix[first]) / double(windowPairs)) : 0.0f;
    const float averageGain = average <= 0.0f ? 1.0f : targetAverageLevel / average;

    const float desired = std::min(averageGain, peakGain);
    currentGain = std::clamp(currentGain + std::clamp(desired - currentGain, -0.1f, 0.1f), 0.1f, 4.0f);
    left *= currentGain;
    right *= currentGain;
  }
}
