#include "camera/engine/camera_power_controller.h"

#include "camera/engine/camera_headless_capture_service.h"
#include "platform/foundation/log.h"
#include "recording/manager/recording_target_catalog.h"
#include "settings/store/app_settings.h"
#include "settings/store/recording_camera_hold.h"
#include "settings/store/settings_keys_displays.h"


namespace {

QString cameraPowerBoolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

QString cameraPowerPrefix(const QString& source) {
  return QStringLiteral("📹 CameraPowerController[") + source + QStringLiteral("]: ");
}

// Switched on while a recording runs or starts, the bubble would show a camera that recording does
// not film (it took its camera, or none, when it started): refused in words.
bool refusesSwitchOnDuringRecording(const QString& source, const char* engine) {
  if (!RecordingCameraHold::isHeld()) return false;
  qlog(cameraPowerPrefix(source) + QString::fromLatin1(engine) +
       QStringLiteral(" camera enable blocked — a recording is running or starting"));
  RecordingCameraHold::sayRefused();
  return true;
}

}  // namespace

CameraPowerController& CameraPowerController::shared() {
  static CameraPowerController controller;
  return controller;
}

AppSettings& CameraPowerController::settings() const {
  return m_settingsOverride ? *m_settingsOverride : AppSettings::shared();
}

void CameraPowerController::stopHeadlessCamera() const {
  CameraHeadlessCaptureService* headless = m_headlessOverride ? m_headlessOverride : &CameraHeadlessCaptureService::shared();
  // Also keeps the camera off for a recording that read the switch before and has not reached
  // the camera yet. The stop waits for the camera's session queue in the background.
  headless->switchedOff();
}

void CameraPowerController::setMobilityCoreCameraEnabled(bool enabled, const QString& source) {
  AppSettings& s = settings();
  if (enabled && (s.recordingEngine() != QLatin1String("sc") ||
                  RecordingTargetCatalog::isSelectionTarget(s.recordingTarget()))) {
    qlog(cameraPowerPrefix(source) + QStringLiteral("MobilityCore camera enable blocked — Active Display target"));
    return;
  }
  if (s.cameraEnabled() == enabled) {
    qlog(cameraPowerPrefix(source) + QStringLiteral("MobilityCore cameraEnabled already ") + cameraPowerBoolText(enabled) +
         QStringLiteral(" (no-op)"));
    return;
  }
  if (enabled && refusesSwitchOnDuringRecording(source, "MobilityCore")) return;
  qlog(cameraPowerPrefix(source) + QStringLiteral("Setting MobilityCore cameraEnabled -> ") + cameraPowerBoolText(enabled));
  s.setCameraEnabled(enabled);
  if (!enabled) stopHeadlessCamera();
}

void CameraPowerController::setAppCoreCameraEnabled(bool enabled, const QString& source) {
  AppSettings& s = settings();
  if (enabled && (s.recordingEngine() != QLatin1String("appcore") ||
                  RecordingTargetCatalog::isSelectionTarget(s.recordingTarget()) || isAppCoreAudioOnlyCapture(s))) {
    qlog(cameraPowerPrefix(source) + QStringLiteral("AppCore camera enable blocked — suppressed recording target"));
    return;
  }
  if (s.appCoreCameraEnabled() == enabled) {
    qlog(cameraPowerPrefix(source) + QStringLiteral("AppCore appCoreCameraEnabled already ") +
         cameraPowerBoolText(enabled) + QStringLiteral(" (no-op)"));
    return;
  }
  if (enabled && refusesSwitchOnDuringRecording(source, "AppCore")) return;
  qlog(cameraPowerPrefix(source) + QStringLiteral("Setting AppCore appCoreCameraEnabled -> ") + cameraPowerBoolText(enabled));
  s.setAppCoreCameraEnabled(enabled);
  if (!enabled) stopHeadlessCamera();
}
