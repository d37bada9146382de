#include "camera_windows/camera_change_gate.h"

#include "recording/manager/recording_manager.h"
#include "settings/store/recording_camera_hold.h"

namespace CameraChangeGate {

bool refuses(const RecordingManager& manager) {
  if (!manager.isRecording() && !manager.isStartPending() && !manager.isStopUnderWay()) return false;
  RecordingCameraHold::sayRefused();
  return true;
}

}  // namespace CameraChangeGate
