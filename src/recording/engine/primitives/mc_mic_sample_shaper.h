#pragma once

#include "platform/media/audio_sample_buffer.h"

#include <optional>

// What a microphone does to its first buffers after each start: the first 15 are discarded while
// the device warms up, then the next 2400 frames arrive faded in, each buffer with its own
// raised-cosine ramp from silence. Used on the capture's audio queue only.
class MCMicSampleShaper {
 public:
  static constexpr int warmupSamplesToDiscard = 15;
  static constexpr int fadeInDurationSamples = 2400;

  void restart();  // at each start
  // None while warming up; else the buffer to hand on, faded while the fade budget lasts.
  std::optional<AudioSampleBuffer> shape(const AudioSampleBuffer& buffer);

  int samplesReceived() const { return m_samplesReceived; }
  int64_t fadeInSamplesRemaining() const { return m_fadeInSamplesRemaining; }

  // A buffer with its first frames ramped up: 4800 frames when it holds more than 9599 values,
  // half its value count otherwise, none below 2 values. Unusable input comes back unchanged.
  static AudioSampleBuffer applyFadeIn(const AudioSampleBuffer& buffer);

 private:
  int m_samplesReceived = 0;
  int64_t m_fadeInSamplesRemaining = 0;
};
