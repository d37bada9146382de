#pragma once

#include <vector>

// Brings interleaved stereo towards −12 dB average without peaks above −6 dB: a peak follower
// and a 50 ms look-ahead average set the wanted gain, which the current gain follows by at most
// 0.1 a frame within 0.1 … 4.0. Gain and peak hold carry over between calls; one stream's
// queue only.
class MCAudioLevelNormalizer {
 public:
  explicit MCAudioLevelNormalizer(float sampleRate);

  float targetAverageLevelDB = -12.0f;
  float targetPeakLevelDB = -6.0f;
  float attackTimeMs = 10.0f;
  float releaseTimeMs = 100.0f;
  float sampleRate;
  float currentGain = 1.0f;
  float peakHold = 0.0f;
  float attackCoeff;
  float releaseCoeff;
  float targetAverageLevel = 0.251188636f;
  float targetPeakLevel = 0.501187205f;

  // In place, pair by pair; a trailing odd sample is left alone; a pair holding a NaN or an
  // infinity becomes silence without touching the gain.
  void process(std::vector<float>& samples);

 private:
  std::vector<double> m_prefix;  // running sums of the pairs' mean magnitudes
};
