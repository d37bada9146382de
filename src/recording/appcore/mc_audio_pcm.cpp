#include "recording/appcore/mc_audio_pcm.h"

#include "recording/appcore/mc_audio_compressor.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace MCAudioPCMDetail {

float readSample(const uint8_t* plane, int64_t index, const AudioSampleBuffer& buffer) {
  switch (buffer.format()) {
    case AudioSampleFormat::float32: {
      float v;
      std::memcpy(&v, plane + index * 4, 4);
      return v;
    }
    case AudioSampleFormat::int16: {
      int16_t v;
      std::memcpy(&v, plane + index * 2, 2);
      return float(v) * (1.0f / 32768.0f);
    }
    case AudioSampleFormat::int32:
    case AudioSampleFormat::uint8: return 0.0f;  // not decoded: silence of the right length
  }
  return 0.0f;
}

}  // namespace MCAudioPCMDetail

namespace MCAudioPCM {

std::optional<int32_t> roundedRate(double sampleRate) {
  if (!std::isfinite(sampleRate)) return std::nullopt;
  const double rounded = std::round(sampleRate);
  if (rounded > double(std::numeric_limits<int32_t>::max()) || rounded < double(std::numeric_limits<int32_t>::min()))
    return std::nullopt;
  return int32_t(rounded);
}

std::optional<MCAudioFormatDescription> makeFormatDescription(int32_t sampleRate, uint32_t channels) {
  if (sampleRate <= 0 || channels == 0 || channels > 64) return std::nullopt;
  MCAudioFormatDescription d;
  d.sampleRate = double(sampleRate);
  d.channelsPerFrame = channels;
  d.bytesPerPacket = 4 * channels;
  d.bytesPerFrame = 4 * channels;
  return d;
}

std::optional<MCAudioFormatDescription> formatDescription(const AudioSampleBuffer& buffer) {
  if (!buffer.isValid()) return std::nullopt;
  MCAudioFormatDescription d;
  d.sampleRate = buffer.sampleRate();
  d.channelsPerFrame = uint32_t(buffer.channels());
  d.bitsPerChannel = uint32_t(buffer.bitsPerChannel());
  switch (buffer.format()) {
    case AudioSampleFormat::float32: d.formatFlags = kFormatFlagIsFloat | kFormatFlagIsPacked; break;
    case AudioSampleFormat::int16:
    case AudioSampleFormat::int32: d.formatFlags = kFormatFlagIsSignedInteger | kFormatFlagIsPacked; break;
    case AudioSampleFormat::uint8: d.formatFlags = kFormatFlagIsPacked; break;
  }
  if (buffer.isPlanar()) d.formatFlags |= 32;  // non-interleaved
  const uint32_t bytes = d.bitsPerChannel / 8;
  d.bytesPerFrame = buffer.isPlanar() ? bytes : bytes * d.channelsPerFrame;
  d.bytesPerPacket = d.bytesPerFrame;
  return d;
}

std::optional<MCDecodedPCM> floatSamples(const AudioSampleBuffer& buffer) {
  if (!buffer.isValid() || !buffer.isDataReady()) return std::nullopt;
  if (!roundedRate(buffer.sampleRate())) return std::nullopt;
  const int64_t frames = buffer.frameCount();
  if (frames <= 0) return std::nullopt;
  const int channels = buffer.channels();
  MCDecodedPCM pcm;
  pcm.presentationTime = buffer.presentationTime();
  pcm.frames = frames;
  pcm.samples.assign(size_t(frames) * 2, 0.0f);
  if (buffer.planes().empty()) {
    // Float interleaved, the capture sources' own layout.
    const std::vector<float>& in = buffer.samples();
    if (in.size() < size_t(frames) * size_t(channels)) return std::nullopt;
    for (int64_t k = 0; k < frames; ++k) {
      const float left = in[size_t(k * channels)];
      pcm.samples[size_t(2 * k)] = left;
      pcm.samples[size_t(2 * k + 1)] = channels > 1 ? in[size_t(k * channels + 1)] : left;
    }
    return pcm;
  }
  const auto& planes = buffer.planes();
  if (!buffer.isPlanar() || channels == 1) {
    const uint8_t* data = planes[0].data();
    for (int64_t k = 0; k < frames; ++k) {
      const float left = MCAudioPCMDetail::readSample(data, k * channels, buffer);
      pcm.samples[size_t(2 * k)] = left;
      pcm.samples[size_t(2 * k + 1)] = channels > 1 ? MCAudioPCMDetail::readSample(data, k * channels + 1, buffer) : left;
    }
    return pcm;
  }
  if (planes.size() < 2) return std::nullopt;
  for (int64_t k = 0; k < frames; ++k) {
    pcm.samples[size_t(2 * k)] = MCAudioPCMDetail::readSample(planes[0].data(), k, buffer);
    pcm.samples[size_t(2 * k + 1)] = MCAudioPCMDetail::readSample(planes[1].data(), k, buffer);
  }
  return pcm;
}

std::optional<AudioSampleBuffer> makeSampleBuffer(const MCAudioFormatDescription& description,
                                                  std::vector<float> samples, int64_t frames,
                                                  MediaTime presentationTime) {
  const auto rate = roundedRate(description.sampleRate);
  if (!rate || *rate <= 0 || description.channelsPerFrame == 0 || frames < 0) return std::nullopt;
  if (samples.size() != size_t(frames) * description.channelsPerFrame) return std::nullopt;
  AudioSampleBuffer out(std::move(samples), int(description.channelsPerFrame), double(*rate), presentationTime);
  // One timing entry: duration frames / rate at timescale 600, no decode time.
  SampleTiming timing;
  timing.presentationTime = presentationTime;
  timing.duration = MediaTime(frames, *rate).convertScale(600);
  return out.withTimings({timing});
}

std::optional<AudioSampleBuffer> processAppAudio(const AudioSampleBuffer& buffer, int32_t sampleRate) {
  // Labelling another rate's samples with this one would change their pitch and length: the
  // caller keeps its own buffer instead.
  if (std::lround(buffer.sampleRate()) != sampleRate) return std::nullopt;
  auto pcm = floatSamples(buffer);
  if (!pcm) return std::nullopt;
  MCAudioCompressor compressor;  // one per call: no state passes between buffers
  compressor.process(pcm->samples);
  for (float& x : pcm->samples) {
    if (x > 1.0f) x = 1.0f;
    else if (x < -1.0f) x = -1.0f;
  }
  const auto description = makeFormatDescription(sampleRate, 2);
  if (!description) return std::nullopt;
  return makeSampleBuffer(*description, std::move(pcm->samples), pcm->frames, pcm->presentationTime);
}

}  // namespace MCAudioPCM
