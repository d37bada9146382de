#include "recording/manager/recording_manager.h"

#include "platform/desktop/screen_capture_permission.h"
#include "platform/desktop/workspace_notices.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "recording/engine/core/mobility_core_capture_engine.h"
#include "recording/engine/core/recording_integration_bridge.h"
#include "settings/store/app_settings.h"
#include "settings/store/recording_output_directory_access.h"
#include "settings/store/recording_presets_store.h"
#include "settings/store/settings_keys_displays.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QThread>
#include <QCoreApplication>

RecordingManager::RecordingManager(NotificationCenter& center, QObject* parent)
    : RecordingManager(center, RecordingManagerEnvironment{}, parent) {}

RecordingManager::RecordingManager(NotificationCenter& center, RecordingManagerEnvironment environment, QObject* parent)
    : QObject(parent), m_center(center), m_observers(center), m_env(std::move(environment)) {
  std::weak_ptr<bool> alive = m_alive;
  m_observers.add(QStringLiteral("MobilityCoreStateChanged"), [this, alive](const Notification& notification) {
    std::optional<MobilityCoreState> state;
    if (notification.object.metaType() == QMetaType::fromType<MobilityCoreState>())
      state = notification.object.value<MobilityCoreState>();
    // The integration posts on the main thread; a post from elsewhere is handed over.
    if (QThread::currentThread() == thread()) {
      applyMobilityCoreState(state);
      return;
    }
    scheduler().async([this, alive, state] {
      if (!alive.expired()) applyMobilityCoreState(state);
    });
  });
  m_observers.add(QStringLiteral("MobilityCoreRecordingInterrupted"), [this, alive](const Notification& notification) {
    const QString reason = notification.userInfo.value(QStringLiteral("reason")).toString();
    scheduler().async([this, alive, reason] {
      if (!alive.expired()) stopAfterInterruption(reason);
    });
  });
  m_observers.add(QStringLiteral("MobilityCoreRecordingWithoutMicrophone"), [this, alive](const Notification& notification) {
    const QString reason = notification.userInfo.value(QStringLiteral("reason")).toString();
    scheduler().async([this, alive, reason] {
      if (alive.expired()) return;
      appendRunEvent(QStringLiteral("microphone"), QStringLiteral("Recording without sound: ") + reason);
      if (m_env.showCaptureNotification)
        m_env.showCaptureNotification(QStringLiteral("Recording Without Sound"),
                                      QStringLiteral("Recording the screen without sound: ") + reason + QLatin1Char('.'));
    });
  });
  m_observers.add(QStringLiteral("MobilityCoreRecordingAnotherDisplay"), [this, alive](const Notification& notification) {
    const QString display = notification.userInfo.value(QStringLiteral("display")).toString();
    scheduler().async([this, alive, display] {
      if (alive.expired()) return;
      appendRunEvent(QStringLiteral("display"), QStringLiteral("Recording the display the desktop gave: ") + display);
      if (m_env.showCaptureNotification)
        m_env.showCaptureNotification(QStringLiteral("Recording Another Display"),
                                      QStringLiteral("The desktop's chooser shared display %1, so that display is recorded.").arg(display));
    });
  });
  observeWorkspace();
}

RecordingManager::~RecordingManager() = default;

RecordingManager& RecordingManager::shared() {
  static RecordingManager* instance = [] {
    auto* manager = new RecordingManager(NotificationCenter::defaultCenter());
    // The settings store asks the shared manager before it lets the engine change.
    RecordingActivity::install(manager);
    return manager;
  }();
  return *instance;
}

void RecordingManager::setEnvironment(RecordingManagerEnvironment environment) {
  m_env = std::move(environment);
  observeWorkspace();
}

AppSettings& RecordingManager::settings() const { return m_env.settings ? *m_env.settings : AppSettings::shared(); }
Scheduler& RecordingManager::scheduler() const { return m_env.scheduler ? *m_env.scheduler : Scheduler::main(); }

ScreenRecordingEngineService* RecordingManager::screenEngine() const {
  return m_env.screenEngine ? m_env.screenEngine : ScreenRecordingEngineService::installed();
}

RecordingIntegrationBridge* RecordingManager::integration() const {
  return m_env.integration ? m_env.integration : RecordingIntegrationBridge::installed();
}

MobilityCoreState RecordingManager::facadeState() const {
  RecordingIntegrationBridge* bridge = integration();
  return bridge ? bridge->engine().state() : MobilityCoreState::idle;
}

QString RecordingManager::runEngine() const { return m_runEngine.value_or(settings().recordingEngine()); }
QString RecordingManager::runTarget() const { return m_runTarget.value_or(settings().recordingTarget()); }

QString RecordingManager::recordingSourceName(RecordingSource source) {
  switch (source) {
    case RecordingSource::menu: return QStringLiteral("menu");
    case RecordingSource::hotkey: return QStringLiteral("hotkey");
    case RecordingSource::showCaptureWindow: return QStringLiteral("showCaptureWindow");
    case RecordingSource::floatingToolkit: return QStringLiteral("floatingToolkit");
  }
  return QStringLiteral("unknown");
}

void RecordingManager::setRecording(bool recording) {
  const bool old = m_isRecording;
  m_isRecording = recording;
  if (old != recording) {
    emit isRecordingChanged(recording);
    emit stateChanged();
  }
  m_center.post(QStringLiteral("RecordingStateChanged"), QVariant(recording));
  if (recording && !old) openCaptureRunIfNeeded();
  if (!recording && old) closeCaptureRunIfInactive();
}

void RecordingManager::setMobilityCoreState(MobilityCoreState state) {
  if (m_mobilityCoreState == state) return;
  m_mobilityCoreState = state;
  emit stateChanged();
}

void RecordingManager::applyMobilityCoreState(std::optional<MobilityCoreState> reported) {
  const MobilityCoreState state = reported.value_or(facadeState());
  setMobilityCoreState(state);
  const AppSettings& s = settings();
  const QString engine = runEngine();
  const bool webTarget = engine == QLatin1String("sc") && runTarget() == QLatin1String("webRecording");
  const bool audioOnly = engine == QLatin1String("appcore") && isAppCoreAudioOnlyCapture(s);
  if (m_env.setPausedOverlayVisible)
    m_env.setPausedOverlayVisible(state == MobilityCoreState::paused && !webTarget && !audioOnly);
  switch (state) {
    case MobilityCoreState::idle:
    case MobilityCoreState::stopping:
    case MobilityCoreState::finalizing:
      if (m_env.forgetPausedOverlayPlacement) m_env.forgetPausedOverlayPlacement();
      // A start still waiting for the engine passes through idle; its answer decides.
      if (!(state == MobilityCoreState::idle && m_startAwaitingEngine)) setRecording(false);
      break;
    case MobilityCoreState::ready:
    case MobilityCoreState::paused:
      if (runTarget() == QLatin1String("webRecording")) setWebRecordingPaused(state == MobilityCoreState::paused);
      break;
    case MobilityCoreState::recording:
      setRecording(true);
      openCaptureRunIfNeeded();
      break;
  }
}

void RecordingManager::setWebRecordingPaused(bool paused) {
  const bool old = m_isWebRecordingPaused;
  m_isWebRecordingPaused = paused;
  if (old != paused) emit stateChanged();
  m_center.post(QStringLiteral("WebRecordingStateChanged"));
  if (old != paused && m_isRecording)
    appendRunEvent(paused ? QStringLiteral("paused") : QStringLiteral("resumed"),
                   paused ? QStringLiteral("Web recording paused") : QStringLiteral("Web recording resumed"));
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
  // Also a window on screen and not yet announced (that comes a moment after it shows): the engine
  // stays while its camera window films.
  if (isCameraCoreWindowVisible()) {
    qlog(QStringLiteral("🚫 Engine change blocked: CameraCore window is visible"));
    return false;
  }
  if (m_isRecording) {
    qlog(QStringLiteral("🚫 Engine change blocked: Recording in progress"));
    return false;
  }
  if (isStartPending()) {
    qlog(QStringLiteral("🚫 Engine change blocked: a recording is starting"));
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

bool RecordingManager::isStartPending() const {
  return m_startAwaitingEngine || bool(m_startAfterStop);
}

bool RecordingManager::isCurrentRecordingPaused() const {
  // Asked for while the recording was on its way: it will start paused.
  if (m_pauseHeld) return true;
  if (!m_isRecording) return false;
  const QString engine = runEngine();
  if (engine == QLatin1String("sc")) {
    if (runTarget() == QLatin1String("webRecording")) return m_isWebRecordingPaused;
    return m_mobilityCoreState == MobilityCoreState::paused;
  }
  if (engine == QLatin1String("appcore")) return m_mobilityCoreState == MobilityCoreState::paused;
  if (engine == QLatin1String("cameracore")) return m_cameraCoreState == CameraCoreState::paused;
  return false;
}

bool RecordingManager::hasScreenRecordingPermission() {
  const qint64 now = scheduler().monotonicMs();
  if (m_cachedPermission && now - m_permissionCheckedAtMs < 300 * 1000) return *m_cachedPermission;
  ScreenCapturePermission& permission = m_env.permission ? *m_env.permission : ScreenCapturePermission::current();
  m_cachedPermission = permission.preflight();
  m_permissionCheckedAtMs = now;
  return *m_cachedPermission;
}

// Capture runs.

QString RecordingManager::currentCaptureRunKind() const {
  return runEngine() == QLatin1String("sc") && runTarget() == QLatin1String("webRecording")
             ? QStringLiteral("webRecording")
             : QStringLiteral("recording");
}

bool RecordingManager::isCaptureRunOpen() const {
  std::lock_guard<std::mutex> lock(m_captureRunLock);
  return m_captureRunIsOpen;
}

void RecordingManager::openCaptureRunIfNeeded(const std::optional<QString>& note) {
  {
    std::lock_guard<std::mutex> lock(m_captureRunLock);
    if (m_captureRunIsOpen) return;
    m_captureRunIsOpen = true;
    m_captureRunStopInProgress = false;
  }
  // Another recording's run begins: a start kept for the end of the last stop would fire into it.
  dropStartWaitingForStop(QStringLiteral("Another recording started."));
  const QString kind = currentCaptureRunKind();
  if (m_env.beginRun) m_env.beginRun(kind, note);
  logCaptureRunConfiguration(kind);
}

void RecordingManager::logCaptureRunConfiguration(const QString& kind) {
  if (!m_env.appendRunEvent) return;
  const AppSettings& s = settings();
  m_env.appendRunEvent(kind, QStringLiteral("configuration"),
                       QStringLiteral("engine=") + runEngine() + QStringLiteral(" target=") + runTarget() +
                           QStringLiteral(" quality=") + effectiveRecordingQuality(s));
}

void RecordingManager::appendRunEvent(const QString& phase, const QString& message) {
  if (m_env.appendRunEvent) m_env.appendRunEvent(currentCaptureRunKind(), phase, message);
}

void RecordingManager::closeRun(const QString& finalMessage) {
  {
    std::lock_guard<std::mutex> lock(m_captureRunLock);
    m_captureRunIsOpen = false;
    m_captureRunStopInProgress = false;
  }
  if (m_env.endRun) m_env.endRun(finalMessage);
  // The run is over: later questions about "the running recording" read the settings again.
  if (!m_startAwaitingEngine) {
    m_runEngine.reset();
    m_runTarget.reset();
  }
  // Its file, history record and notice are done: a start that waited for them goes ahead.
  startWaitingForStop();
}

bool RecordingManager::isStopInProgress() const {
  std::lock_guard<std::mutex> lock(m_captureRunLock);
  return m_captureRunStopInProgress;
}

void RecordingManager::closeCaptureRunIfInactive() {
  {
    std::lock_guard<std::mutex> lock(m_captureRunLock);
    if (!m_captureRunIsOpen || m_captureRunStopInProgress) return;
  }
  closeRun(QStringLiteral("Recording inactive"));
}

void RecordingManager::recordStartFailure(const QString& message, const std::optional<QString>& kind) {
  const QString runKind = kind.value_or(currentCaptureRunKind());
  bool open = false;
  {
    std::lock_guard<std::mutex> lock(m_captureRunLock);
    open = m_captureRunIsOpen;
    if (!open) {
      m_captureRunIsOpen = true;
      m_captureRunStopInProgress = false;
    }
  }
  if (!open) {
    if (m_env.beginRun) m_env.beginRun(runKind, QStringLiteral("Recording failed to start"));
    logCaptureRunConfiguration(runKind);
  }
  if (m_env.appendRunEvent) m_env.appendRunEvent(runKind, QStringLiteral("failed"), message);
  closeRun(QStringLiteral("Start failed"));
}

QString RecordingManager::describeRecordedFile(const QUrl& url) {
  const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
  const QFileInfo info(path);
  const QString size = info.exists() && info.isFile() ? QString::number(info.size()) : QStringLiteral("unknown");
  return QStringLiteral("path=") + path + QStringLiteral(" size_bytes=") + size;
}

QString RecordingManager::savedRecordingsText(const QList<QUrl>& files) {
  const QString outputFolder = QDir::cleanPath(RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL());
  QString folder = QFileInfo(outputFolder).fileName();
  if (!files.isEmpty() && files.first().isLocalFile()) {
    const QString finishedIn = QDir::cleanPath(QFileInfo(files.first().toLocalFile()).absolutePath());
    if (finishedIn != outputFolder) folder = finishedIn;
  }
  return files.size() == 1 ? QStringLiteral("Saved recording to ") + folder
                           : QStringLiteral("Saved %1 recordings to ").arg(files.size()) + folder;
}

QString RecordingManager::describeRecordedFiles(const QList<QUrl>& urls) {
  if (urls.isEmpty()) return QStringLiteral("files=0");
  QStringList parts;
  for (const QUrl& url : urls) parts << describeRecordedFile(url);
  return parts.join(QStringLiteral("; "));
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
