#pragma once

#include "platform/media/audio_sample_buffer.h"

#include <optional>

// What a microphone does to its first buffers after each start: the first 2400 frames arrive
// faded in, each buffer with its own raised-cosine ramp from silence, so that a device's first
// sound starts without a click. Nothing is discarded: the sound server hands over clean sound
// from the first buffer, and dropping a warm-up of 15 buffers lost the first third of a second
// of every recording (more from a source that hands over in bursts of longer buffers). Used on
// the capture's audio queue only.
class MCMicSampleShaper {
 public:
  static constexpr int fadeInDurationSamples = 2400;

  void restart();  // at each start
  // The buffer to hand on, faded while the fade budget lasts; none for a buffer that is unusable.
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
