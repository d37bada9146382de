#pragma once

#include "platform/media/media_time.h"

#include <cstdint>
#include <memory>
#include <vector>

// How the values of an audio buffer are stored.
enum class AudioSampleFormat { float32, int16, int32, uint8 };

// A run of audio frames at one sample rate, with its timing. Capture sources deliver 32-bit float
// samples, interleaved, so a buffer's float view is the buffer itself; buffers decoded from files
// or other producers may instead hold 16/32-bit signed or 8-bit unsigned integers, interleaved
// in one plane or planar (one plane a channel). Copies share the data.
class AudioSampleBuffer {
 public:
  AudioSampleBuffer() = default;
  // `samples` holds frames × channels values; the timing entry covers all frames.
  AudioSampleBuffer(std::vector<float> samples, int channels, double sampleRate, MediaTime presentationTime);
  // Raw data: one plane of frames × channels values when interleaved, else one plane of `frames`
  // values for each channel. Planes shorter than that make an invalid buffer.
  static AudioSampleBuffer fromPlanes(AudioSampleFormat format, bool planar, int channels, double sampleRate,
                                      int64_t frames, std::vector<std::vector<uint8_t>> planes,
                                      MediaTime presentationTime);

  bool isValid() const { return (m_samples || m_planes) && m_channels > 0 && m_sampleRate > 0; }
  bool isDataReady() const { return isValid(); }
  int channels() const { return m_channels; }
  double sampleRate() const { return m_sampleRate; }
  int64_t frameCount() const;
  AudioSampleFormat format() const { return m_format; }
  bool isPlanar() const { return m_planar; }
  int bitsPerChannel() const;
  // Interleaved floats; empty for a buffer of another format (read its planes).
  const std::vector<float>& samples() const;
  // The raw planes of a buffer made by fromPlanes; empty for a float buffer.
  const std::vector<std::vector<uint8_t>>& planes() const;
  MediaTime presentationTime() const;

  const std::vector<SampleTiming>& timingEntries() const { return m_timings; }
  AudioSampleBuffer withTimings(std::vector<SampleTiming> timings) const;
  // The same timing over new interleaved float samples with the same channel count.
  AudioSampleBuffer withSamples(std::vector<float> samples) const;

 private:
  std::shared_ptr<const std::vector<float>> m_samples;
  std::shared_ptr<const std::vector<std::vector<uint8_t>>> m_planes;
  AudioSampleFormat m_format = AudioSampleFormat::float32;
  bool m_planar = false;
  int64_t m_frames = 0;  // of a raw buffer
  int m_channels = 0;
  double m_sampleRate = 0;
  std::vector<SampleTiming> m_timings;
};
