#include "recording/manager/recording_manager.h"

#include "recording/camera_control/camera_core_controller.h"
#include "recording/camera_control/camera_core_window_handle.h"
#include "platform/foundation/capture_file_checks.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "recording/engine/core/mobility_core_capture_engine.h"
#include "recording/engine/core/recording_integration_bridge.h"
#include "recording/manager/web_recording_browser_host.h"
#include "recording/manager/web_recording_tab_recording_coordinator.h"

#include <QVariant>
#include <mutex>

namespace {

void registerOnce(QList<QPointer<QObject>>& list, QObject* controller) {
  if (!controller) return;
  for (const QPointer<QObject>& listed : list)
    if (listed == controller) return;
  list.append(controller);
}

void unregisterEvery(QList<QPointer<QObject>>& list, QObject* controller) {
  list.removeIf([controller](const QPointer<QObject>& listed) { return !listed || listed == controller; });
}

QList<QObject*> liveControllers(const QList<QPointer<QObject>>& list) {
  QList<QObject*> alive;
  for (const QPointer<QObject>& listed : list)
    if (listed) alive << listed;
  return alive;
}

bool isControllerWindowVisible(const QObject* controller) {
  return controller && controller->property("visible").toBool();
}

}  // namespace

void RecordingManager::registerSettingsCardWindowController(QObject* controller) {
  registerOnce(m_settingsCardWindowControllers, controller);
}

void RecordingManager::unregisterSettingsCardWindowController(QObject* controller) {
  unregisterEvery(m_settingsCardWindowControllers, controller);
}

void RecordingManager::registerSettingsUndockedCardWindowController(QObject* controller) {
  registerOnce(m_settingsUndockedCardWindowControllers, controller);
}

void RecordingManager::unregisterSettingsUndockedCardWindowController(QObject* controller) {
  unregisterEvery(m_settingsUndockedCardWindowControllers, controller);
}

QList<QObject*> RecordingManager::settingsCardWindowControllers() const {
  return liveControllers(m_settingsCardWindowControllers);
}

QList<QObject*> RecordingManager::settingsUndockedCardWindowControllers() const {
  return liveControllers(m_settingsUndockedCardWindowControllers);
}

bool RecordingManager::isAnySettingsCardWindowVisible() const {
  for (const QList<QObject*>& list : {settingsCardWindowControllers(), settingsUndockedCardWindowControllers()})
    for (const QObject* controller : list)
      if (isControllerWindowVisible(controller)) return true;
  return false;
}

QSet<QString> RecordingManager::openSettingsCardWindowIDs() const {
  QSet<QString> open;
  for (const QList<QObject*>& list : {settingsCardWindowControllers(), settingsUndockedCardWindowControllers()})
    for (const QObject* controller : list) {
      const QString id = controller->property("quitProtectionWindowID").toString();
      if (!id.isEmpty() && isControllerWindowVisible(controller)) open.insert(id);
    }
  return open;
}

bool RecordingManager::showTextToSpeechWindow() {
  // The tool placement capabilities always include the screen reader's host here.
  if (!m_textToSpeechWindowController) {
    if (m_env.makeTextToSpeechWindowController) m_textToSpeechWindowController = m_env.makeTextToSpeechWindowController();
    if (!m_textToSpeechWindowController) {
      qlog(QStringLiteral("🔊 Text to Speech: The reader window is not available"));
      return false;
    }
  }
  if (m_env.stopAllToolMedia) m_env.stopAllToolMedia();
  if (m_env.trackToolMediaWindow) m_env.trackToolMediaWindow(m_textToSpeechWindowController);
  if (m_env.presentTextToSpeechWindow) m_env.presentTextToSpeechWindow(m_textToSpeechWindowController);
  return true;
}

bool RecordingManager::isCameraCoreWindowVisible() const {
  return m_isCameraCoreWindowVisible || (m_cameraCoreWindowController && m_cameraCoreWindowController->isWindowVisible());
}

bool RecordingManager::isRecordingOverlayVisible() const {
  return (m_env.isCameraPiPOverlayVisible && m_env.isCameraPiPOverlayVisible()) ||
         (m_env.hasControlBarWindow && m_env.hasControlBarWindow());
}

bool RecordingManager::isRegionKillSwitchVisible() const {
  return m_env.isRegionKillSwitchVisible && m_env.isRegionKillSwitchVisible();
}

bool RecordingManager::isScreenEngineFinalizing() const {
  RecordingIntegrationBridge* bridge = integration();
  const MobilityCoreState facade = facadeState();
  if (facade == MobilityCoreState::stopping || facade == MobilityCoreState::finalizing) return true;
  if (m_mobilityCoreState == MobilityCoreState::stopping || m_mobilityCoreState == MobilityCoreState::finalizing) return true;
  return bridge && bridge->hasFinalizingWork();
}

void RecordingManager::resetRecordingState() {
  qlog(QStringLiteral("🎬 Manually resetting recording state"));
  // What still records is stopped through its normal stop first, so that nothing is left
  // capturing the screen or the microphone with no way to stop it. The stops finish the files;
  // the usable ones reach the history, but the run is the reset's to close.
  std::weak_ptr<bool> alive = m_alive;
  const MobilityCoreState facade = facadeState();
  const bool screenRunning = facade == MobilityCoreState::recording || facade == MobilityCoreState::paused ||
                             m_mobilityCoreState == MobilityCoreState::recording ||
                             m_mobilityCoreState == MobilityCoreState::paused || (m_isRecording && runEngine() != QLatin1String("cameracore") && runTarget() != QLatin1String("webRecording"));
  if (screenRunning) {
    if (ScreenRecordingEngineService* service = screenEngine()) {
      qlog(QStringLiteral("🎬 Reset: stopping the running screen recording first"));
      Scheduler* hop = &scheduler();
      service->stopRecording([this, alive, hop](const EngineResult<QList<QUrl>>& result) {
        hop->async([this, alive, result] {
          if (alive.expired() || !result.ok()) return;
          for (const QUrl& file : result.value())
            if (recordingFileIsUsable(file) && m_env.addRecordingToHistory) m_env.addRecordingToHistory(file);
        });
      });
    }
  }
  if (m_cameraCoreWindowController &&
      m_cameraCoreWindowController->cameraCoreController().state().kind == CameraCoreController::StateCase::recording) {
    qlog(QStringLiteral("🎬 Reset: stopping the running camera recording first"));
    m_cameraCoreWindowController->cameraCoreController().stopRecording(cameraCoreFinalizeWatchdogSeconds,
                                                                         [](const CameraCoreRecordingResult&) {});
  }
  for (const auto& coordinator : m_webRecordingTabCoordinators) {
    if (coordinator->recordingTabs().isEmpty()) continue;
    qlog(QStringLiteral("🎬 Reset: stopping the recording web tabs first"));
    coordinator->stopAll([this, alive](const QList<QUrl>& files) {
      if (alive.expired()) return;
      for (const QUrl& file : files)
        if (recordingFileIsUsable(file) && m_env.addRecordingToHistory) m_env.addRecordingToHistory(file);
      refreshWebRecordingState();
    });
  }
  {
    std::lock_guard<std::mutex> lock(m_captureRunLock);
    m_captureRunIsOpen = false;
    m_captureRunStopInProgress = false;
  }
  dropStartWaitingForStop(QStringLiteral("The recording state was reset."));
  if (m_env.endRun) m_env.endRun(QStringLiteral("Recording state reset"));
  if (!m_startAwaitingEngine) {
    m_runEngine.reset();
    m_runTarget.reset();
  }
  setRecording(false);
}
