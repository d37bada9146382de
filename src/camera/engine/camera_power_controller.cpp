#include "camera/engine/camera_power_controller.h"

#include "platform/foundation/log.h"
#include "recording/manager/recording_target_catalog.h"
#include "settings/store/app_settings.h"

namespace {

QString cameraPowerBoolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

QString cameraPowerPrefix(const QString& reason) { return QStringLiteral("📹 CameraPowerController[") + reason; }

}  // namespace

CameraPowerController& CameraPowerController::shared() {
  static CameraPowerController controller;
  return controller;
}

AppSettings& CameraPowerController::settings() const {
  return m_settingsOverride ? *m_settingsOverride : AppSettings::shared();
}

void CameraPowerController::setMobilityCoreCameraEnabled(bool enabled, const QString& reason) {
  // The Active Display target follows the pointer across displays: the overlay has no place.
  if (enabled && settings().recordingTarget() == QLatin1String("active")) {
    qlog(cameraPowerPrefix(reason) + QStringLiteral("]: MobilityCore camera stays off for the recording target active"));
    return;
  }
  if (settings().cameraEnabled() == enabled) {
    qlog(cameraPowerPrefix(reason) + QStringLiteral("]: MobilityCore cameraEnabled already ") +
         cameraPowerBoolText(enabled) + QStringLiteral(" (no-op)"));
    return;
  }
  qlog(cameraPowerPrefix(reason) + QStringLiteral("]: Setting MobilityCore cameraEnabled -> ") + cameraPowerBoolText(enabled));
  settings().setCameraEnabled(enabled);
  // The headless camera capture stops with its consumers; none runs outside a recording here.
}

void CameraPowerController::setAppCoreCameraEnabled(bool enabled, const QString& reason) {
  if (enabled && RecordingTargetCatalog::isSelectionTarget(settings().recordingTarget())) {
    qlog(cameraPowerPrefix(reason) + QStringLiteral("]: AppCore camera stays off for the recording target ") +
         settings().recordingTarget());
    return;
  }
  if (settings().appCoreCameraEnabled() == enabled) {
    qlog(cameraPowerPrefix(reason) + QStringLiteral("]: AppCore appCoreCameraEnabled already ") +
         cameraPowerBoolText(enabled) + QStringLiteral(" (no-op)"));
    return;
  }
  qlog(cameraPowerPrefix(reason) + QStringLiteral("]: Setting AppCore appCoreCameraEnabled -> ") + cameraPowerBoolText(enabled));
  settings().setAppCoreCameraEnabled(enabled);
}
