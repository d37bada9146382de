#pragma once

#include <vector>

// Application audio's compressor (−6 dB, 3:1) with a 5 ms look-ahead limiter at −3 dB. Never
// outputs a magnitude above 1 and turns non-finite input into full-scale values. Envelope and
// gain carry over between calls; one stream's queue only.
class MCAudioAppAudioProcessor {
 public:
  explicit MCAudioAppAudioProcessor(float sampleRate);

  float thresholdDB = -6.0f;
  float ratio = 3.0f;
  float lookAheadMs = 5.0f;
  float attackTimeMs = 20.0f;
  float releaseTimeMs = 150.0f;
  float limitThresholdDB = -3.0f;
  float sampleRate;
  float compressionGain = 1.0f;
  float envelope = 0.0f;
  float attackCoeff;
  float releaseCoeff;
  float thresholdLinear = 0.501187205f;
  float limitThresholdLinear = 0.707945764f;
  int lookAheadSamples;

  void process(std::vector<float>& samples);
};
