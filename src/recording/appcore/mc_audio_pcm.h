#pragma once

#include "platform/media/audio_sample_buffer.h"
#include "platform/media/media_time.h"

#include <cstdint>
#include <optional>
#include <vector>

// A linear PCM stream description, as the audio tools build their output buffers from.
struct MCAudioFormatDescription {
  double sampleRate = 0;
  uint32_t formatFlags = 9;  // float | packed
  uint32_t bitsPerChannel = 32;
  uint32_t framesPerPacket = 1;
  uint32_t bytesPerPacket = 0;
  uint32_t bytesPerFrame = 0;
  uint32_t channelsPerFrame = 0;
};

// Decoded audio: the buffer's presentation time, its frame count and its samples as interleaved
// stereo floats (exactly 2 × frames values; left at 2k, right at 2k + 1).
struct MCDecodedPCM {
  MediaTime presentationTime;
  int64_t frames = 0;
  std::vector<float> samples;
};

// The stateless tools of the audio chain. Safe on any thread.
namespace MCAudioPCM {

// Format flag bits as the descriptions carry them.
inline constexpr uint32_t kFormatFlagIsFloat = 1;
inline constexpr uint32_t kFormatFlagIsSignedInteger = 4;
inline constexpr uint32_t kFormatFlagIsPacked = 8;

// Interleaved 32-bit float at `sampleRate` with `channels` channels; none for a rate or channel
// count no buffer can have.
std::optional<MCAudioFormatDescription> makeFormatDescription(int32_t sampleRate, uint32_t channels);
// The description of what a buffer holds (flags, bits, channels, rate).
std::optional<MCAudioFormatDescription> formatDescription(const AudioSampleBuffer& buffer);

// Any buffer as interleaved stereo floats: 32-bit float and 16-bit signed samples are read,
// every other sample format reads as silence of the right length; mono is doubled, planar data
// read from its first two planes. None for an invalid or empty buffer.
std::optional<MCDecodedPCM> floatSamples(const AudioSampleBuffer& buffer);

// A float buffer of `description` over interleaved samples (frames × channels values), timed at
// `presentationTime` with the duration frames / rate at timescale 600. None when the samples do
// not fill the frames.
std::optional<AudioSampleBuffer> makeSampleBuffer(const MCAudioFormatDescription& description,
                                                  std::vector<float> samples, int64_t frames,
                                                  MediaTime presentationTime);

// Decoded, compressed by a fresh compressor, hard-clipped to ±1 and rebuilt as 2-channel float at
// `sampleRate`; none when the buffer cannot be decoded, is at another rate, or the rate is unusable.
std::optional<AudioSampleBuffer> processAppAudio(const AudioSampleBuffer& buffer, int32_t sampleRate);

// A rate rounded to a whole number (halves away from zero); none beyond 32 bits or not finite.
std::optional<int32_t> roundedRate(double sampleRate);

}  // namespace MCAudioPCM
