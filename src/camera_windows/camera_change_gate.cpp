#include "camera_windows/camera_change_gate.h"

#include "platform/foundation/log.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"

namespace CameraChangeGate {

bool refuses(const RecordingManager& manager, AppSettings& settings) {
  if (!manager.isStartPending()) return false;
  qlog(QStringLiteral("🚫 Camera change blocked: a recording is starting"));
  settings.reportEngineChangeBlocked();
  return true;
}

}  // namespace CameraChangeGate
