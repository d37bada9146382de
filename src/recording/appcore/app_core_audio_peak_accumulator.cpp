#include "recording/appcore/app_core_audio_peak_accumulator.h"

#include "platform/foundation/scheduler.h"
#include "platform/media/media_time.h"

#include <QThread>
#include <algorithm>
#include <cmath>

AppCoreAudioPeakAccumulator::AppCoreAudioPeakAccumulator(double sampleRate, Clock clock)
    : m_queue(std::make_unique<SerialQueue>(QStringLiteral("mc.appcore.audioonly.peaks"))),
      m_sampleRate(std::max(sampleRate, 8000.0)),
      m_samplesPerBucket(int64_t(m_sampleRate / 45.0)),
      m_clock(clock ? std::move(clock) : Clock([] { return MediaTime::hostNow().seconds(); })) {}

AppCoreAudioPeakAccumulator::~AppCoreAudioPeakAccumulator() { m_queue->waitForIdle(5000); }

void AppCoreAudioPeakAccumulator::setOnSnapshot(SnapshotHandler handler) {
  m_queue->async([this, handler = std::move(handler)]() mutable { m_onSnapshot = std::move(handler); });
}

void AppCoreAudioPeakAccumulator::reset() {
  m_queue->async([this] {
    m_micBuckets.clear();
    m_micPartial = PartialBucket();
    m_micFrames = 0;
    m_micLevel = 0;
    m_lastPublish = 0;
  });
}

void AppCoreAudioPeakAccumulator::appendPartial() {
  const float lo = m_micPartial.min == std::numeric_limits<float>::max() ? 0.0f : m_micPartial.min;
  const float hi = m_micPartial.max == -std::numeric_limits<float>::max() ? 0.0f : m_micPartial.max;
  m_micBuckets.push_back(AppCoreWaveformBucket{lo, hi});
  m_micPartial = PartialBucket();
}

void AppCoreAudioPeakAccumulator::publish() {
  if (!m_onSnapshot) return;
  AppCoreWaveformSnapshot snapshot;
  snapshot.micBuckets = m_micBuckets;
  snapshot.micLevel = m_micLevel;
  snapshot.elapsed = double(m_micFrames) / m_sampleRate;
  m_onSnapshot(snapshot);
}

void AppCoreAudioPeakAccumulator::ingest(std::vector<float> samples, int64_t frames) {
  m_queue->async([this, samples = std::move(samples), frames] {
    m_micFrames += frames;
    float peak = 0;
    for (float v : samples) peak = std::max(peak, std::fabs(v));
    m_micLevel = std::min(peak, 1.0f);
    for (float v : samples) {
      if (v < m_micPartial.min) m_micPartial.min = v;
      if (v > m_micPartial.max) m_micPartial.max = v;
      if (++m_micPartial.count >= m_samplesPerBucket) appendPartial();
    }
    if (int(m_micBuckets.size()) > maxBuckets) {
      std::vector<AppCoreWaveformBucket> merged;
      merged.reserve(m_micBuckets.size() / 2 + 1);
      for (size_t i = 0; i < m_micBuckets.size(); i += 2) {
        if (i + 1 == m_micBuckets.size()) {
          merged.push_back(m_micBuckets[i]);
          break;
        }
        const auto& a = m_micBuckets[i];
        const auto& b = m_micBuckets[i + 1];
        merged.push_back(AppCoreWaveformBucket{std::min(a.min, b.min), std::max(a.max, b.max)});
      }
      m_micBuckets = std::move(merged);
      m_samplesPerBucket *= 2;
    }
    const double now = m_clock();
    if (now - m_lastPublish >= publishInterval) {
      m_lastPublish = now;
      publish();
    }
  });
}

void AppCoreAudioPeakAccumulator::flush() {
  m_queue->async([this] {
    if (m_micPartial.count > 0) appendPartial();
    publish();
  });
}

void AppCoreAudioPeakAccumulator::waitUntilIdle() { m_queue->waitForIdle(10000); }
