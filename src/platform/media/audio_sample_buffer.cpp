#include "platform/media/audio_sample_buffer.h"

AudioSampleBuffer::AudioSampleBuffer(std::vector<float> samples, int channels, double sampleRate,
                                     MediaTime presentationTime)
    : m_samples(std::make_shared<const std::vector<float>>(std::move(samples))),
      m_channels(channels),
      m_sampleRate(sampleRate) {
  SampleTiming timing;
  timing.presentationTime = presentationTime;
  if (sampleRate > 0 && channels > 0) {
    timing.duration = MediaTime(frameCount(), int32_t(sampleRate)).convertScale(600);
  }
  m_timings.push_back(timing);
}

const std::vector<float>& AudioSampleBuffer::samples() const {
  static const std::vector<float> empty;
  return m_samples ? *m_samples : empty;
}

MediaTime AudioSampleBuffer::presentationTime() const {
  return m_timings.empty() ? MediaTime::invalid() : m_timings.front().presentationTime;
}

AudioSampleBuffer AudioSampleBuffer::withTimings(std::vector<SampleTiming> timings) const {
  AudioSampleBuffer copy = *this;
  copy.m_timings = std::move(timings);
  return copy;
}

AudioSampleBuffer AudioSampleBuffer::withSamples(std::vector<float> samples) const {
  AudioSampleBuffer copy = *this;
  copy.m_samples = std::make_shared<const std::vector<float>>(std::move(samples));
  return copy;
}
