#pragma once

#include "platform/media/audio_sample_buffer.h"

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

struct SwrContext;

// Brings 44.1 kHz and 96 kHz audio to 48 kHz as 2-channel float. One converter belongs to one
// stream: its resampler keeps each channel's history from buffer to buffer, so consecutive
// buffers join without a seam, and it reconfigures itself when the stream's rate changes.
// One stream's queue only.
class MCAudioSampleRateConverter {
 public:
  MCAudioSampleRateConverter();
  ~MCAudioSampleRateConverter();
  MCAudioSampleRateConverter(const MCAudioSampleRateConverter&) = delete;
  MCAudioSampleRateConverter& operator=(const MCAudioSampleRateConverter&) = delete;

  int32_t targetSampleRate = 48000;
  std::set<int32_t> supportedInputRates{44100, 48000, 96000};
  int32_t inputSampleRate = 0;
  float conversionRatio = 1.0f;

  // A 48 kHz buffer comes back as it is. Another supported rate gives a 48 kHz buffer of what
  // the resampler has ready (its first output lags by the filter's delay, stamped accordingly;
  // it may hold no frames for a tiny first input). None for an unsupported rate or an
  // undecodable buffer.
  std::optional<AudioSampleBuffer> convert(const AudioSampleBuffer& buffer);
  // What the resampler still holds at the end of the stream; none when nothing is left.
  std::optional<AudioSampleBuffer> flush();

  bool configure(int32_t inputRate);
  // Interleaved stereo in, interleaved stereo at 48 kHz out, history kept.
  std::vector<float> resample(const std::vector<float>& samples);

 private:
  std::vector<float> drain(const float* in, int inFrames);

  SwrContext* m_swr = nullptr;
  MediaTime m_nextTime = MediaTime::invalid();  // where the flushed tail begins
};
