#include "recording/appcore/mc_audio_compressor.h"

#include <cmath>

void MCAudioCompressor::process(std::vector<float>& samples) {
  const float lower = thresholdLinear - kneeWidth * 0.5f;
  const float upper = thresholdLinear + kneeWidth * 0.5f;
  for (float& x : samples) {
    const float magnitude = std::fabs(x);
    const float c = magnitude > envelope ? attackCoeff : releaseCoeff;
    envelope = envelope * c + (1.0f - c) * magnitude;
    float gain = 1.0f;
    if (!(envelope <= 0.0f || envelope <= lower)) {
      float y;
      if (envelope >= upper) {
        y = (envelope - thresholdLinear) / ratio;
      } else {
        const float t = (envelope - lower) / kneeWidth;
        y = (envelope - thresholdLinear) / ((ratio - 1.0f) * t * t + 1.0f);
      }
      gain = (y + thresholdLinear) / envelope;
    }
    x = x * gain * makeupGain;
  }
}
