#include "recording/manager/recording_manager.h"

#include "recording/camera_control/camera_core_controller.h"
#include "recording/camera_control/camera_core_window_handle.h"
#include "platform/foundation/alert_presenter.h"
#include "platform/foundation/capture_file_checks.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/window_frame_string.h"
#include "settings/store/recording_output_directory_access.h"
#include "settings/store/app_settings.h"

#include <QDir>
#include <QFileInfo>
#include <memory>
#include <mutex>

namespace {

RecordingManager::CameraCoreState mirroredCameraCoreState(const CameraCoreController& controller) {
  using Case = CameraCoreController::StateCase;
  switch (controller.state().kind) {
    case Case::idle: return RecordingManager::CameraCoreState::idle;
    case Case::recording:
      return controller.isRecordingPaused() ? RecordingManager::CameraCoreState::paused
                                            : RecordingManager::CameraCoreState::recording;
    case Case::finalizing: return RecordingManager::CameraCoreState::finalizing;
    case Case::interrupted:
    case Case::recovering: return RecordingManager::CameraCoreState::preparing;
  }
  return RecordingManager::CameraCoreState::idle;
}

}  // namespace

void RecordingManager::openCameraCoreWindow(RecordingSource source) {
  qlog(QStringLiteral("🎬 CameraCore: Opening preview window (source: ") + recordingSourceName(source) +
       QStringLiteral(")"));
  std::weak_ptr<bool> alive = m_alive;
  scheduler().async([this, alive] {
    if (alive.expired()) return;
    // Another engine chosen before the window opened (a bus call in between): the camera window
    // would film beside that engine's recording.
    if (settings().recordingEngine() != QLatin1String("cameracore")) {
      qlog(QStringLiteral("🎬 CameraCore: The recording engine is no longer CameraCore; its window stays closed"));
      return;
    }
    presentCameraCoreWindow();
  });
  if (source == RecordingSource::floatingToolkit && settings().cameraCoreAutoStartFromFloatingToolkit()) {
    m_pendingCameraCoreAutoStart = true;
    m_cameraCoreAutoStartAttempt = 0;
    scheduleCameraCoreAutoStart();
  }
}

void RecordingManager::presentCameraCoreWindow() {
  if (!m_cameraCoreWindowController) {
    if (m_env.makeCameraCoreWindowController) m_cameraCoreWindowController = m_env.makeCameraCoreWindowController();
    if (!m_cameraCoreWindowController) {
      qlog(QStringLiteral("🎬 The CameraCore window is not available"));
      return;
    }
    followCameraCoreController(m_cameraCoreWindowController->cameraCoreController());
  }
  m_cameraCoreWindowController->present();
  m_cameraCoreWindowController->cameraCoreController().applyConfigurationAndStartSession();
  refreshCameraCoreWindowState(true);
}

void RecordingManager::followCameraCoreController(CameraCoreController& controller) {
  QPointer<CameraCoreController> followed(&controller);
  connect(&controller, &CameraCoreController::stateChanged, this, [this, followed] {
    if (followed) setCameraCoreState(mirroredCameraCoreState(*followed));
  });
  connect(&controller, &CameraCoreController::recordingInterrupted, this,
          [this](const QString& reason) { stopCameraCoreAfterInterruption(reason); });
  setCameraCoreState(mirroredCameraCoreState(controller));
}

void RecordingManager::scheduleCameraCoreAutoStart() {
  if (!m_pendingCameraCoreAutoStart) return;
  if (m_cameraCoreAutoStartAttempt >= cameraCoreAutoStartMaxAttempts) {
    qlog(QStringLiteral("⚠️ CameraCore auto-start: max attempts reached, giving up"));
    m_pendingCameraCoreAutoStart = false;
    return;
  }
  ++m_cameraCoreAutoStartAttempt;
  std::weak_ptr<bool> alive = m_alive;
  scheduler().after(cameraCoreAutoStartIntervalMs, [this, alive] {
    if (!alive.expired()) attemptCameraCoreAutoStart();
  });
}

void RecordingManager::attemptCameraCoreAutoStart() {
  if (!m_pendingCameraCoreAutoStart) return;
  if (!settings().cameraCoreAutoStartFromFloatingToolkit()) {
    m_pendingCameraCoreAutoStart = false;
    return;
  }
  if (!m_cameraCoreWindowController) return scheduleCameraCoreAutoStart();
  CameraCoreController& controller = m_cameraCoreWindowController->cameraCoreController();
  if (controller.state().kind == CameraCoreController::StateCase::idle) {
    m_pendingCameraCoreAutoStart = false;
    qlog(QStringLiteral("✅ CameraCore auto-start: triggering capture (attempt %1)").arg(m_cameraCoreAutoStartAttempt));
    beginCameraCoreCaptureSession(controller);
    return;
  }
  if (!m_isRecording) scheduleCameraCoreAutoStart();
  else m_pendingCameraCoreAutoStart = false;
}

void RecordingManager::cameraCoreDiagnostics(bool error, const QString& tag, const QString& message,
                                             const QString& detail) {
  if (m_env.appendCameraCoreDiagnostics) m_env.appendCameraCoreDiagnostics(error, tag, message, detail);
}

void RecordingManager::beginCameraCoreCaptureSession(CameraCoreController& controller, CameraCoreErrorCallback onError) {
  if (refusedStart()) return;
  // The last camera recording is still being saved: the start waits for it, as a screen
  // recording's does, and goes ahead only while its window is still the one on screen.
  QPointer<CameraCoreController> waiting(&controller);
  if (waitForTheStopUnderWay([this, waiting, onError] {
        const bool shown = m_cameraCoreWindowController && m_cameraCoreWindowController->isWindowVisible() && waiting &&
                           &m_cameraCoreWindowController->cameraCoreController() == waiting.data();
        if (shown) beginCameraCoreCaptureSession(*waiting, onError);
        else qlog(QStringLiteral("🎬 CameraCore: The start that waited for the last save is dropped: its window is closed"));
      }))
    return;
  if (controller.state().kind != CameraCoreController::StateCase::idle) {
    const QString message = QStringLiteral("Camera not ready");
    qlog(QStringLiteral("⚠️ CameraCore: beginCameraCoreCaptureSession — ") + message);
    recordStartFailure(message);
    if (onError) onError(message);
    return;
  }
  controller.applyConfigurationAndStartSession();
  refreshCameraCoreWindowState(false);
  if (m_env.playCameraCoreSound) m_env.playCameraCoreSound(true);
  openCaptureRunIfNeeded(QStringLiteral("CameraCore recording started"));
  setRecording(true);
  if (m_env.updateCameraCoreRecordingBadge) m_env.updateCameraCoreRecordingBadge();
  if (m_env.beginCameraCoreDiagnosticsSession)
    m_env.beginCameraCoreDiagnosticsSession(QStringLiteral("CameraCore beginCameraCoreCaptureSession"));
  std::weak_ptr<bool> alive = m_alive;
  controller.startRecording(QStringLiteral("CameraCore"), [this, alive, onError](const CameraCoreRecordingResult& result) {
    if (alive.expired()) return;
    if (!result.succeeded()) {
      const QString description = result.errorDescription;
      recordStartFailure(QStringLiteral("CameraCore failed to start: ") + description);
      setRecording(false);
      if (m_env.updateCameraCoreRecordingBadge) m_env.updateCameraCoreRecordingBadge();
      qlog(QStringLiteral("❌ CameraCore: beginCameraCoreCaptureSession failed — ") + description);
      cameraCoreDiagnostics(true, QStringLiteral("record.start"), QStringLiteral("Failed to start recording"), description);
      if (m_env.endCameraCoreDiagnosticsSession) m_env.endCameraCoreDiagnosticsSession(QStringLiteral("start failed"));
      if (onError) onError(description);
      else showCameraCoreErrorAlert(description);
      return;
    }
    if (m_env.updateCameraCoreRecordingBadge) m_env.updateCameraCoreRecordingBadge();
    qlog(QStringLiteral("✅ CameraCore: Recording started via beginCameraCoreCaptureSession"));
    cameraCoreDiagnostics(false, QStringLiteral("record.start"), QStringLiteral("Recording started to configured output"),
                          QString());
  });
}

void RecordingManager::pauseCameraCoreRecording() {
  if (settings().recordingEngine() != QLatin1String("cameracore") || !m_cameraCoreWindowController) return;
  CameraCoreController& controller = m_cameraCoreWindowController->cameraCoreController();
  if (controller.state().kind != CameraCoreController::StateCase::recording) return;
  controller.pauseRecording();
  appendRunEvent(QStringLiteral("paused"), QStringLiteral("CameraCore recording paused"));
}

void RecordingManager::resumeCameraCoreRecording() {
  if (settings().recordingEngine() != QLatin1String("cameracore") || !m_cameraCoreWindowController) return;
  CameraCoreController& controller = m_cameraCoreWindowController->cameraCoreController();
  if (controller.state().kind != CameraCoreController::StateCase::recording || !controller.isRecordingPaused()) return;
  controller.resumeRecording();
  appendRunEvent(QStringLiteral("resumed"), QStringLiteral("CameraCore recording resumed"));
}

void RecordingManager::stopCameraCoreRecording(CameraCoreErrorCallback onError) {
  if (!m_cameraCoreWindowController) {
    qlog(QStringLiteral(
        "⚠️ CameraCore: stopCameraCoreRecording — no live controller (window not shown or already torn down)"));
    return;
  }
  CameraCoreController& controller = m_cameraCoreWindowController->cameraCoreController();
  if (controller.state().kind != CameraCoreController::StateCase::recording) {
    qlog(QStringLiteral("⚠️ CameraCore: stopCameraCoreRecording — controller not in a stoppable state (") +
         controller.state().text() + QStringLiteral(")"));
    return;
  }
  {
    // The engine's recorder says "recording" until it reports the save: a second stop now (the
    // quit's, a second press) would come back "No active recording to stop." and end the run as
    // failed while the movie is still being written. The first stop answers for both.
    std::lock_guard<std::mutex> lock(m_captureRunLock);
    if (m_captureRunStopInProgress) {
      qlog(QStringLiteral("⏳ CameraCore: stopCameraCoreRecording — a stop is under way already"));
      return;
    }
    m_captureRunStopInProgress = true;
  }
  if (m_env.playCameraCoreSound) m_env.playCameraCoreSound(false);
  appendRunEvent(QStringLiteral("stopping"), QStringLiteral("Stopping CameraCore recording"));
  std::weak_ptr<bool> alive = m_alive;
  controller.stopRecording(cameraCoreFinalizeWatchdogSeconds,
                           [this, alive, onError](const CameraCoreRecordingResult& result) {
                             if (!alive.expired()) handleCameraCoreStopResult(result, onError);
                           });
}

void RecordingManager::stopCameraCoreAfterInterruption(const QString& reason) {
  if (!m_cameraCoreWindowController) return;
  CameraCoreController& controller = m_cameraCoreWindowController->cameraCoreController();
  // Not recording any more: a stop under way (the user's) answers with what was kept.
  if (controller.state().kind != CameraCoreController::StateCase::recording) return;
  qlog(QStringLiteral("⚠️ RecordingManager: Stopping the camera recording - ") + reason);
  m_cameraCoreInterruptionReason = reason;
  appendRunEvent(QStringLiteral("failed"), QStringLiteral("Recording stopped: ") + reason);
  stopCameraCoreRecording();
}

// The camera recording ended by a failure of its file: never a silent success. The recorder has
// listed a kept part as incomplete already; the notice says why it ended and what was kept.
void RecordingManager::finalizeInterruptedCameraCoreStop(const CameraCoreRecordingResult& result, const QString& reason) {
  // Ended by the engine (a writer failure), not by a stop of the user's that came back short.
  const bool interrupted = std::exchange(m_cameraCoreInterruptionReason, std::nullopt).has_value();
  const bool kept = result.succeeded() && recordingFileIsUsable(*result.file);
  const bool cutShort = kept && !result.cutShortReason.isEmpty();
  const QString folderName =
      QFileInfo(QDir::cleanPath(RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL())).fileName();
  const QString body = interruptedStopNotice(reason, kept, cutShort, folderName);
  const QString path = result.file ? result.file->toLocalFile() : QString();
  appendRunEvent(QStringLiteral("verify"), result.file ? describeRecordedFiles({*result.file}) : result.errorDescription);
  qlog(QStringLiteral("⚠️ CameraCore: ") + body);
  cameraCoreDiagnostics(true, QStringLiteral("record.stop"), body, path);
  if (m_env.endCameraCoreDiagnosticsSession) m_env.endCameraCoreDiagnosticsSession(QStringLiteral("interrupted"));
  if (kept && m_env.revealSavedFiles) m_env.revealSavedFiles({*result.file});
  const bool failed = !kept || cutShort;
  if (m_env.showCaptureNotification)
    m_env.showCaptureNotification(failed ? QStringLiteral("Recording Failed") : QStringLiteral("Recording Stopped"), body);
  appendRunEvent(failed ? QStringLiteral("failed") : QStringLiteral("completed"), body);
  // The camera window's alert says what the notice says, now that what was kept is known.
  if (interrupted && m_cameraCoreWindowController)
    m_cameraCoreWindowController->cameraCoreController().reportInterruptedRecordingEnd(body);
  closeRun(QStringLiteral("Recording stopped: ") + reason);
}

void RecordingManager::handleCameraCoreStopResult(const CameraCoreRecordingResult& result,
                                                  const CameraCoreErrorCallback& onError) {
  setRecording(false);
  if (m_env.updateCameraCoreRecordingBadge) m_env.updateCameraCoreRecordingBadge();
  const std::optional<QString> interruption = m_cameraCoreInterruptionReason;
  if (interruption || (result.succeeded() && !result.cutShortReason.isEmpty())) {
    // A stop of the user's that came out short names the file's own reason.
    finalizeInterruptedCameraCoreStop(result, interruption.value_or(result.cutShortReason));
    return;
  }
  if (!result.succeeded()) {
    const QString description = result.errorDescription;
    qlog(QStringLiteral("❌ CameraCore: stopCameraCoreRecording failed — ") + description);
    cameraCoreDiagnostics(true, QStringLiteral("record.stop"), QStringLiteral("Stop failed"), description);
    if (m_env.endCameraCoreDiagnosticsSession) m_env.endCameraCoreDiagnosticsSession(QStringLiteral("stop failed"));
    appendRunEvent(QStringLiteral("failed"), QStringLiteral("Stop failed: ") + description);
    closeRun(QStringLiteral("Stop failed"));
    if (onError) onError(description);
    else showCameraCoreErrorAlert(description);
    return;
  }
  const QUrl file = *result.file;
  const QString summary = describeRecordedFiles({file});
  appendRunEvent(QStringLiteral("verify"), summary);
  const bool usable = recordingFileIsUsable(file);
  if (usable) {
    if (m_env.revealSavedFiles) m_env.revealSavedFiles({file});
    appendRunEvent(QStringLiteral("completed"), summary);
    closeRun(QStringLiteral("Recording saved"));
  } else {
    appendRunEvent(QStringLiteral("failed"), QStringLiteral("Output missing or too small; ") + summary);
    closeRun(QStringLiteral("Verify failed"));
  }
  const QString path = file.toLocalFile();
  // An unusable file is no success: the diagnostics session says so.
  if (usable) {
    qlog(QStringLiteral("✅ CameraCore: Recording stopped via stopCameraCoreRecording — ") + QFileInfo(path).fileName());
    cameraCoreDiagnostics(false, QStringLiteral("record.stop"), QStringLiteral("Recording stopped successfully"), path);
    if (m_env.endCameraCoreDiagnosticsSession) m_env.endCameraCoreDiagnosticsSession(QStringLiteral("success"));
  } else {
    qlog(QStringLiteral("❌ CameraCore: Recording stopped but the file is missing or too small — ") +
         QFileInfo(path).fileName());
    cameraCoreDiagnostics(true, QStringLiteral("record.stop"), QStringLiteral("Output missing or too small"), path);
    if (m_env.endCameraCoreDiagnosticsSession) m_env.endCameraCoreDiagnosticsSession(QStringLiteral("verify failed"));
  }
}

void RecordingManager::showCameraCoreErrorAlert(const QString& description) {
  scheduler().async([description] {
    AlertRequest alert;
    alert.style = AlertRequest::Style::warning;
    alert.title = QStringLiteral("CameraCore Error");
    alert.message = description;
    AlertPresenter::current().present(alert, [](int) {});
  });
}

void RecordingManager::refreshCameraCoreWindowState(bool forgetSecondaryDismissal) {
  if (forgetSecondaryDismissal) m_cameraCoreSecondaryPreviewDismissedByUser = false;
  const std::optional<QString> camera2 = settings().cameraCoreSecondaryCameraID();
  // Camera 2 is previewed only beside a camera window that is on screen: never on its own, and
  // never with the camera otherwise off.
  const bool wanted = settings().recordingEngine() == QLatin1String("cameracore") && m_cameraCoreWindowController &&
                      m_cameraCoreWindowController->isWindowVisible() &&
                      settings().cameraCoreCaptureModeCase() == CameraCoreCaptureMode::multi && camera2 &&
                      !camera2->isEmpty() && camera2 != settings().cameraCoreCameraID() &&
                      !m_cameraCoreSecondaryPreviewDismissedByUser;
  if (!wanted) {
    closeCameraCoreSecondaryWindow();
    return;
  }
  if (!m_cameraCoreSecondaryWindowController) {
    if (!m_env.makeCameraCoreSecondaryWindowController) return;
    m_cameraCoreSecondaryWindowController = m_env.makeCameraCoreSecondaryWindowController(*m_cameraCoreWindowController);
    if (!m_cameraCoreSecondaryWindowController) return;
    qlog(QStringLiteral("🎬 CameraCore: Opening the Camera 2 window"));
  }
  if (!m_cameraCoreSecondaryWindowController->isWindowVisible()) m_cameraCoreSecondaryWindowController->present();
}

void RecordingManager::cameraCoreSecondaryWindowClosedByUser(CameraCoreWindowHandle* window) {
  if (!window || window != m_cameraCoreSecondaryWindowController.get()) return;
  m_cameraCoreSecondaryPreviewDismissedByUser = true;
  // The window is still in its own close handler: it is kept until the next one closes.
  m_retiredCameraCoreSecondaryWindowController = std::move(m_cameraCoreSecondaryWindowController);
  m_cameraCoreSecondaryWindowController.reset();
  m_center.post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
}

void RecordingManager::setCameraCoreSecondaryWindowController(std::shared_ptr<CameraCoreWindowHandle> controller) {
  m_cameraCoreSecondaryWindowController = std::move(controller);
}

void RecordingManager::closeCameraCoreSecondaryWindow() {
  if (!m_cameraCoreSecondaryWindowController) return;
  std::shared_ptr<CameraCoreWindowHandle> secondary = std::move(m_cameraCoreSecondaryWindowController);
  m_cameraCoreSecondaryWindowController.reset();
  if (secondary->hasWindow() && secondary->isWindowVisible()) {
    settings().defaults().set(QStringLiteral("CameraCoreSecondaryCaptureWindowFrame"),
                              WindowFrameString::encode(QRectF(secondary->windowFrame())));
    secondary->orderOut();
  }
  m_retiredCameraCoreSecondaryWindowController = std::move(secondary);
  m_center.post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
}
