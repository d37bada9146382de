#include "recording/appcore/app_core_audio_waveform_model.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

AppCoreAudioWaveformModel& AppCoreAudioWaveformModel::shared() {
  static AppCoreAudioWaveformModel* model = [] {
    auto* created = new AppCoreAudioWaveformModel();
    if (QCoreApplication::instance() && created->thread() != QCoreApplication::instance()->thread())
      created->moveToThread(QCoreApplication::instance()->thread());
    return created;
  }();
  return *model;
}

void AppCoreAudioWaveformModel::beginMonitoring(const QString& deviceLabel) {
  m_deviceLabel = deviceLabel;
  m_micBuckets.clear();
  m_micLevel = 0;
  m_elapsed = 0;
  m_isPaused = false;
  m_isActive = false;
  m_isMonitoring = true;
  m_finalizedURL.reset();
  emit changed();
}

void AppCoreAudioWaveformModel::beginRecording(const QString& deviceLabel) {
  m_deviceLabel = deviceLabel;
  m_micBuckets.clear();
  m_micLevel = 0;
  m_elapsed = 0;
  m_isPaused = false;
  m_isActive = true;
  m_isMonitoring = false;
  m_finalizedURL.reset();
  emit changed();
}

void AppCoreAudioWaveformModel::markFinished(const std::optional<QUrl>& url) {
  m_isActive = false;
  m_isPaused = false;
  m_micLevel = 0;
  m_finalizedURL = url;
  emit changed();
}

void AppCoreAudioWaveformModel::reset() {
  m_isMonitoring = false;
  m_micBuckets.clear();
  m_micLevel = 0;
  m_elapsed = 0;
  m_finalizedURL.reset();
  emit changed();
}

void AppCoreAudioWaveformModel::apply(const AppCoreWaveformSnapshot& snapshot) {
  m_micBuckets = snapshot.micBuckets;
  m_micLevel = snapshot.micLevel;
  m_elapsed = snapshot.elapsed;
  emit changed();
}

void AppCoreAudioWaveformModel::setPaused(bool paused) {
  if (m_isPaused == paused) return;
  m_isPaused = paused;
  emit changed();
}

AppCoreAudioPeakAccumulator::SnapshotHandler AppCoreAudioWaveformModel::recordingSnapshotHandler() {
  QPointer<AppCoreAudioWaveformModel> self(this);
  return [self](const AppCoreWaveformSnapshot& snapshot) {
    QMetaObject::invokeMethod(
        self.data(), [self, snapshot] { if (self && self->m_isActive) self->apply(snapshot); }, Qt::QueuedConnection);
  };
}

AppCoreAudioPeakAccumulator::SnapshotHandler AppCoreAudioWaveformModel::monitoringSnapshotHandler() {
  QPointer<AppCoreAudioWaveformModel> self(this);
  return [self](const AppCoreWaveformSnapshot& snapshot) {
    QMetaObject::invokeMethod(
        self.data(), [self, snapshot] { if (self && self->m_isMonitoring) self->apply(snapshot); }, Qt::QueuedConnection);
  };
}
