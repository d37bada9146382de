#include "platform/media/audio_sample_buffer.h"

#include <algorithm>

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

AudioSampleBuffer AudioSampleBuffer::fromPlanes(AudioSampleFormat format, bool planar, int channels, double sampleRate,
                                                int64_t frames, std::vector<std::vector<uint8_t>> planes,
                                                MediaTime presentationTime) {
  AudioSampleBuffer buffer;
  buffer.m_format = format;
  buffer.m_planar = planar;
  buffer.m_channels = channels;
  buffer.m_sampleRate = sampleRate;
  buffer.m_frames = std::max<int64_t>(frames, 0);
  const int64_t bytes = buffer.bitsPerChannel() / 8;
  const size_t needed = size_t(buffer.m_frames * bytes * (planar ? 1 : std::max(channels, 0)));
  const size_t planeCount = planar ? size_t(std::max(channels, 0)) : 1;
  bool complete = channels > 0 && planes.size() >= planeCount;
  for (size_t i = 0; complete && i < planeCount; ++i) complete = planes[i].size() >= needed;
  if (complete) buffer.m_planes = std::make_shared<const std::vector<std::vector<uint8_t>>>(std::move(planes));
  SampleTiming timing;
  timing.presentationTime = presentationTime;
  if (sampleRate > 0) timing.duration = MediaTime(buffer.m_frames, int32_t(sampleRate)).convertScale(600);
  buffer.m_timings.push_back(timing);
  return buffer;
}

int64_t AudioSampleBuffer::frameCount() const {
  if (m_planes) return m_frames;
  return m_samples && m_channels ? int64_t(m_samples->size()) / m_channels : 0;
}

int AudioSampleBuffer::bitsPerChannel() const {
  switch (m_format) {
    case AudioSampleFormat::float32:
    case AudioSampleFormat::int32: return 32;
    case AudioSampleFormat::int16: return 16;
    case AudioSampleFormat::uint8: return 8;
  }
  return 32;
}

const std::vector<std::vector<uint8_t>>& AudioSampleBuffer::planes() const {
  static const std::vector<std::vector<uint8_t>> none;
  return m_planes ? *m_planes : none;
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
  copy.m_planes.reset();
  copy.m_format = AudioSampleFormat::float32;
  copy.m_planar = false;
  copy.m_frames = 0;
  return copy;
}
