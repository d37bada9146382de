#pragma once

#include "recording/appcore/app_core_audio_peak_accumulator.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>
#include <vector>

// The shared state of the audio-only window: the microphone's waveform, level and elapsed time,
// and whether a recording runs, is paused or the level monitor feeds it. Main thread only;
// producers hand their snapshots over with applyIfActive / applyIfMonitoring, which drop a
// snapshot that arrives after the model left the producer's state. `isActive` and
// `isMonitoring` are never both true.
class AppCoreAudioWaveformModel : public QObject {
  Q_OBJECT
 public:
  explicit AppCoreAudioWaveformModel(QObject* parent = nullptr) : QObject(parent) {}
  static AppCoreAudioWaveformModel& shared();

  const std::vector<AppCoreWaveformBucket>& micBuckets() const { return m_micBuckets; }
  float micLevel() const { return m_micLevel; }
  double elapsed() const { return m_elapsed; }
  QString deviceLabel() const { return m_deviceLabel; }
  bool isPaused() const { return m_isPaused; }
  bool isActive() const { return m_isActive; }
  bool isMonitoring() const { return m_isMonitoring; }
  std::optional<QUrl> finalizedURL() const { return m_finalizedURL; }

  void beginMonitoring(const QString& deviceLabel);
  void beginRecording(const QString& deviceLabel);
  void markFinished(const std::optional<QUrl>& url);
  void reset();
  void apply(const AppCoreWaveformSnapshot& snapshot);
  void setPaused(bool paused);

  // A producer's handler for its accumulator: each snapshot goes to the main thread and is
  // applied there only while the model is recording (or monitoring).
  AppCoreAudioPeakAccumulator::SnapshotHandler recordingSnapshotHandler();
  AppCoreAudioPeakAccumulator::SnapshotHandler monitoringSnapshotHandler();

 signals:
  void changed();

 private:
  std::vector<AppCoreWaveformBucket> m_micBuckets;
  float m_micLevel = 0;
  double m_elapsed = 0;
  QString m_deviceLabel;
  bool m_isPaused = false;
  bool m_isActive = false;
  bool m_isMonitoring = false;
  std::optional<QUrl> m_finalizedURL;
};
