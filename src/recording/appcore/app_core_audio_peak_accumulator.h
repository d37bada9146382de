#pragma once

#include "recording/appcore/app_core_waveform_bucket.h"

#include <functional>
#include <limits>
#include <memory>
#include <vector>

class SerialQueue;

// What the accumulator publishes: the microphone's buckets (oldest first), its latest peak and
// the seconds of audio taken in. There is no application-audio lane.
struct AppCoreWaveformSnapshot {
  std::vector<AppCoreWaveformBucket> appBuckets;
  std::vector<AppCoreWaveformBucket> micBuckets;
  float appLevel = 0;
  float micLevel = 0;
  double elapsed = 0;
};

// Reduces incoming float samples to min/max buckets on its own utility queue, at most 3000 of
// them (pairs merge and the bucket size doubles when the list outgrows that), and publishes
// snapshots at most 45 times a second. Every call only queues its work and returns; the work of
// successive calls runs in call order. The handler runs on the accumulator's queue.
class AppCoreAudioPeakAccumulator {
 public:
  using SnapshotHandler = std::function<void(const AppCoreWaveformSnapshot&)>;
  using Clock = std::function<double()>;  // monotonic seconds

  explicit AppCoreAudioPeakAccumulator(double sampleRate, Clock clock = {});
  ~AppCoreAudioPeakAccumulator();  // waits for queued work

  static constexpr int maxBuckets = 3000;
  static constexpr double publishInterval = 1.0 / 45.0;

  void setOnSnapshot(SnapshotHandler handler);
  void reset();
  // Interleaved values (two a frame) and their frame count.
  void ingest(std::vector<float> samples, int64_t frames);
  // Closes the partial bucket and publishes at once.
  void flush();
  // Waits until the queued work has run (tests, finish).
  void waitUntilIdle();

  double sampleRate() const { return m_sampleRate; }
  // Read on the queue (or after waitUntilIdle).
  int64_t samplesPerBucket() const { return m_samplesPerBucket; }
  const std::vector<AppCoreWaveformBucket>& micBuckets() const { return m_micBuckets; }

 private:
  struct PartialBucket {
    float min = std::numeric_limits<float>::max();
    float max = -std::numeric_limits<float>::max();
    int64_t count = 0;
  };
  void appendPartial();
  void publish();

  std::unique_ptr<SerialQueue> m_queue;
  double m_sampleRate;
  int64_t m_samplesPerBucket;
  Clock m_clock;
  SnapshotHandler m_onSnapshot;
  std::vector<AppCoreWaveformBucket> m_micBuckets;
  PartialBucket m_micPartial;
  int64_t m_micFrames = 0;
  float m_micLevel = 0;
  double m_lastPublish = 0;
};
