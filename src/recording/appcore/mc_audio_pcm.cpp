#include "recording/appcore/mc_audio_pcm.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace MCAudioPCM {

std::optional<AudioSampleBuffer> processAppAudio(const AudioSampleBuffer& buffer, qint32 targetSampleRate) {
  if (!buffer.isValid() || targetSampleRate <= 0) return std::nullopt;
  if (std::lround(buffer.sampleRate()) != targetSampleRate) return std::nullopt;
  const std::vector<float>& in = buffer.samples();
  const int channels = buffer.channels();
  const int64_t frames = buffer.frameCount();
  std::vector<float> out(size_t(frames) * 2);
  for (int64_t f = 0; f < frames; ++f) {
    const float left = in[size_t(f * channels)];
    const float right = channels > 1 ? in[size_t(f * channels + 1)] : left;
    // NaN compares false both ways: it becomes silence rather than a click.
    out[size_t(f * 2)] = std::isnan(left) ? 0.0f : std::clamp(left, -1.0f, 1.0f);
    out[size_t(f * 2 + 1)] = std::isnan(right) ? 0.0f : std::clamp(right, -1.0f, 1.0f);
  }
  return AudioSampleBuffer(std::move(out), 2, double(targetSampleRate), buffer.presentationTime())
      .withTimings(buffer.timingEntries());
}

}  // namespace MCAudioPCM
