#pragma once

#include "platform/media/waveform_bucket.h"

#include <QString>
#include <cstdint>
#include <limits>
#include <vector>

// The waveform of a recorded file, read with FFmpeg. Both functions block while they read:
// callers run them on a worker thread. Neither throws; every failure reads as "no".
namespace AudioPeaks {

// True when the file opens, is probed, has no video (cover art is no video) and has audio.
bool isAudioOnlyMedia(const QString& path);

// Min/max buckets of the file's first audio stream, read once as interleaved 32-bit floats at
// the stream's own rate and layout. Empty on any failure or when the file has no audio.
std::vector<WaveformBucket> loadAudioPeaks(const QString& path, int targetBucketCount);

// Frames times channels expected from a stream of `durationSeconds`. An unknown or unusable
// duration, or a product beyond 64 bits, gives 44100; a rate of 0 counts as 44100 and a channel
// count of 0 as 2.
int64_t estimatedSampleCount(double durationSeconds, int sampleRate, int channels);

// Folds samples into buckets of a size fixed up front from the estimate. When the estimate was
// far too small (no duration known) the list would grow without bound, so whenever it exceeds
// twice the target, neighbours are merged and the bucket size doubles.
class PeakAccumulator {
 public:
  PeakAccumulator(int64_t estimatedSamples, int targetBucketCount);
  void add(const float* samples, size_t count);
  // Appends the partial last bucket and returns the list.
  std::vector<WaveformBucket> finish();
  int64_t samplesPerBucket() const { return m_samplesPerBucket; }

 private:
  void mergeNeighbours();

  int m_target;
  int64_t m_samplesPerBucket;
  int64_t m_count = 0;
  float m_min = std::numeric_limits<float>::max();
  float m_max = std::numeric_limits<float>::lowest();
  std::vector<WaveformBucket> m_buckets;
};

}  // namespace AudioPeaks
