#pragma once

#include "platform/media/media_time.h"

#include <memory>
#include <vector>

// A run of audio frames: 32-bit float samples, interleaved, at one sample rate, with its timing.
// Every capture source here delivers this one format, so a buffer's float view is the buffer
// itself. Copies share the samples.
class AudioSampleBuffer {
 public:
  AudioSampleBuffer() = default;
  // `samples` holds frames × channels values; the timing entry covers all frames.
  AudioSampleBuffer(std::vector<float> samples, int channels, double sampleRate, MediaTime presentationTime);

  bool isValid() const { return m_samples && m_channels > 0 && m_sampleRate > 0; }
  bool isDataReady() const { return isValid(); }
  int channels() const { return m_channels; }
  double sampleRate() const { return m_sampleRate; }
  int64_t frameCount() const { return m_samples && m_channels ? int64_t(m_samples->size()) / m_channels : 0; }
  const std::vector<float>& samples() const;  // interleaved
  MediaTime presentationTime() const;

  const std::vector<SampleTiming>& timingEntries() const { return m_timings; }
  AudioSampleBuffer withTimings(std::vector<SampleTiming> timings) const;
  // The same timing over new samples of the same layout.
  AudioSampleBuffer withSamples(std::vector<float> samples) const;

 private:
  std::shared_ptr<const std::vector<float>> m_samples;
  int m_channels = 0;
  double m_sampleRate = 0;
  std::vector<SampleTiming> m_timings;
};
