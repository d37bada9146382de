#include "capture_targets/recording_target_windows_service.h"

#include "capture_targets/quillora_own_window_recording_resolver.h"
#include "capture_targets/window_manager_overlay_controller.h"

RecordingTargetWindowsService& RecordingTargetWindowsService::shared() {
  static RecordingTargetWindowsService service;
  return service;
}

std::optional<qint32> RecordingTargetWindowsService::ownerProcessID(quint32 windowID) const {
  return QuilloraOwnWindowRecordingResolver::ownerProcessID(windowID);
}

std::optional<QRectF> RecordingTargetWindowsService::windowBounds(quint32 windowID) const {
  return QuilloraOwnWindowRecordingResolver::windowBounds(windowID);
}

void RecordingTargetWindowsService::dismissOpenWindowPicker() {
  WindowManagerOverlayController& picker = WindowManagerOverlayController::shared();
  if (picker.isSelectionActive()) picker.dismissPicker();
}
