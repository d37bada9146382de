#include "recording/manager/recording_manager.h"

#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "settings/store/app_settings.h"

RecordingManager::RecordingManager(NotificationCenter& center, QObject* parent)
    : QObject(parent), m_center(center), m_observers(center) {
  m_observers.add(QStringLiteral("MobilityCoreStateChanged"), [this](const Notification& notification) {
    if (notification.object.metaType() == QMetaType::fromType<MobilityCoreState>())
      setMobilityCoreState(notification.object.value<MobilityCoreState>());
  });
}

RecordingManager& RecordingManager::shared() {
  static RecordingManager* instance = [] {
    auto* manager = new RecordingManager(NotificationCenter::defaultCenter());
    // The settings store asks the shared manager before it lets the engine change.
    RecordingActivity::install(manager);
    return manager;
  }();
  return *instance;
}

void RecordingManager::setRecording(bool recording) {
  if (m_isRecording == recording) return;
  m_isRecording = recording;
  emit isRecordingChanged(recording);
  emit stateChanged();
  m_center.post(QStringLiteral("RecordingStateChanged"), QVariant(recording));
}

void RecordingManager::setMobilityCoreState(MobilityCoreState state) {
  if (m_mobilityCoreState == state) return;
  m_mobilityCoreState = state;
  emit stateChanged();
}

void RecordingManager::setWebRecordingPaused(bool paused) {
  if (m_isWebRecordingPaused == paused) return;
  m_isWebRecordingPaused = paused;
  emit stateChanged();
  m_center.post(QStringLiteral("WebRecordingStateChanged"));
}

void RecordingManager::setCameraCoreWindowVisible(bool visible) {
  if (m_isCameraCoreWindowVisible == visible) return;
  m_isCameraCoreWindowVisible = visible;
  emit stateChanged();
}

void RecordingManager::setCameraCoreState(std::optional<CameraCoreState> state) {
  if (m_cameraCoreState == state) return;
  m_cameraCoreState = state;
  emit stateChanged();
  m_center.post(QStringLiteral("CameraCoreStateChanged"));
}

bool RecordingManager::canChangeEngine() const {
  if (m_isCameraCoreWindowVisible) {
    qlog(QStringLiteral("🚫 Engine change blocked: CameraCore window is visible"));
    return false;
  }
  if (m_isRecording) {
    qlog(QStringLiteral("🚫 Engine change blocked: Recording in progress"));
    return false;
  }
  switch (m_mobilityCoreState) {
    case MobilityCoreState::recording:
    case MobilityCoreState::paused:
    case MobilityCoreState::stopping:
    case MobilityCoreState::finalizing:
      qlog(QStringLiteral("🚫 Engine change blocked: MobilityCore is ") + mobilityCoreStateName(m_mobilityCoreState));
      return false;
    default:
      return true;
  }
}

bool RecordingManager::isCurrentRecordingPaused() const {
  if (!m_isRecording) return false;
  const AppSettings& settings = m_settings ? *m_settings : AppSettings::shared();
  const QString engine = settings.recordingEngine();
  if (engine == QLatin1String("sc")) {
    if (settings.recordingTarget() == QLatin1String("webRecording")) return m_isWebRecordingPaused;
    return m_mobilityCoreState == MobilityCoreState::paused;
  }
  if (engine == QLatin1String("appcore")) return m_mobilityCoreState == MobilityCoreState::paused;
  // "cameracore": the camera window's own flag; no camera window is part of this build.
  return false;
}

namespace {
QString recordingSourceName(RecordingManager::RecordingSource source) {
  switch (source) {
    case RecordingManager::RecordingSource::menu: return QStringLiteral("menu");
    case RecordingManager::RecordingSource::hotkey: return QStringLiteral("hotkey");
    case RecordingManager::RecordingSource::showCaptureWindow: return QStringLiteral("showCaptureWindow");
    case RecordingManager::RecordingSource::floatingToolkit: return QStringLiteral("floatingToolkit");
  }
  return QStringLiteral("unknown");
}
}  // namespace

void RecordingManager::startScreenRecording(RecordingSource source) {
  qlog(QStringLiteral("🚫 RecordingManager: Screen recording from %1 not started: the recording engines are not part of this build")
           .arg(recordingSourceName(source)));
}

void RecordingManager::stopRecording() {
  qlog(QStringLiteral("🚫 RecordingManager: Stop ignored: the recording engines are not part of this build"));
}

void RecordingManager::pauseRecording() {
  qlog(QStringLiteral("🚫 RecordingManager: Pause ignored: the recording engines are not part of this build"));
}

void RecordingManager::resumeRecording() {
  qlog(QStringLiteral("🚫 RecordingManager: Resume ignored: the recording engines are not part of this build"));
}

void RecordingManager::registerGuideWindowController(QObject* controller) {
  if (!controller || m_guideWindowControllers.contains(controller)) return;
  m_guideWindowControllers << controller;
}

void RecordingManager::unregisterGuideWindowController(QObject* controller) {
  m_guideWindowControllers.removeAll(QPointer<QObject>(controller));
  m_guideWindowControllers.removeAll(QPointer<QObject>());
}

QList<QObject*> RecordingManager::guideWindowControllers() const {
  QList<QObject*> alive;
  for (const QPointer<QObject>& controller : m_guideWindowControllers)
    if (controller) alive << controller;
  return alive;
}
