#include "recording/engine/primitives/workload_detector.h"

#include "platform/foundation/log.h"
#include "recording/manager/recording_manager.h"

#include <QGuiApplication>

WorkloadDetector::WorkloadDetector(RecordingManager& recording, NotificationCenter& center, ActiveQuery isActive,
                                   QObject* parent)
    : QObject(parent), m_recording(recording), m_center(center), m_isActive(std::move(isActive)), m_observers(center) {
  if (!m_isActive)
    m_isActive = [] { return qGuiApp && QGuiApplication::applicationState() == Qt::ApplicationActive; };
}

WorkloadDetector::~WorkloadDetector() = default;

WorkloadDetector& WorkloadDetector::shared() {
  static WorkloadDetector* instance = [] {
    auto* detector = new WorkloadDetector(RecordingManager::shared(), NotificationCenter::defaultCenter());
    detector->startMonitoring();
    return detector;
  }();
  return *instance;
}

void WorkloadDetector::startMonitoring() {
  if (m_monitoring) return;
  m_monitoring = true;
  for (const char* name : {"CameraCorePowerChanged", "RecordingStateChanged"})
    m_observers.add(QString::fromLatin1(name), [this](const Notification&) { updateWorkload(); });
  // The application's activation: becoming active or resigning.
  if (qGuiApp)
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState) { updateWorkload(); });
  qlog(QStringLiteral("✅ WorkloadDetector: Monitoring started"));
}

WorkloadState WorkloadDetector::detectWorkload() const {
  if (!m_isActive()) return WorkloadState::backgrounded;
  const bool camera = m_recording.isCameraCoreWindowVisible();
  const bool recording = m_recording.isRecording();
  if (camera && recording) return WorkloadState::heavy;
  if (camera || recording) return WorkloadState::light;
  return WorkloadState::idle;
}

WorkloadState WorkloadDetector::updateWorkload() {
  const WorkloadState next = detectWorkload();
  if (next != m_currentWorkload) {
    qlog(QStringLiteral("📊 Workload changed: ") + workloadStateTitle(m_currentWorkload) + QStringLiteral(" → ") +
         workloadStateTitle(next));
    m_currentWorkload = next;
    m_center.post(QStringLiteral("WorkloadStateChanged"), QVariant::fromValue(next));
  }
  m_lastWorkloadCheck = QDateTime::currentDateTime();
  return m_currentWorkload;
}
