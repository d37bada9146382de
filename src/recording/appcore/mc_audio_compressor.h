#pragma once

#include <vector>

// A soft-knee compressor on linear amplitudes (−9 dB threshold, 3:1, 10 ms attack, 100 ms
// release at 48 kHz). Only the envelope changes after creation; one caller's queue at a time.
class MCAudioCompressor {
 public:
  float thresholdLinear = 0.354813397f;
  float ratio = 3.0f;
  float attackTime = 0.01f;
  float releaseTime = 0.1f;
  float kneeWidth = 0.338469207f;
  float makeupGain = 1.0f;
  float sampleRate = 48000.0f;
  float envelope = 0.0f;
  float attackCoeff = 0.997918844f;
  float releaseCoeff = 0.999791682f;

  // In place, sample by sample. Non-finite samples pass unchanged.
  void process(std::vector<float>& samples);
};
