#include "camera/devices/camera_core_capture_status.h"

std::optional<QString> statusText(CameraCoreDeviceAvailability availability) {
  switch (availability) {
    case CameraCoreDeviceAvailability::available:
      return std::nullopt;
    case CameraCoreDeviceAvailability::noneFound:
      return QStringLiteral("No camera found.");
    case CameraCoreDeviceAvailability::disconnected:
      return QStringLiteral("Camera disconnected.");
    case CameraCoreDeviceAvailability::inUse:
      return QStringLiteral("Camera is in use by another app.");
    case CameraCoreDeviceAvailability::permissionRequired:
      return QStringLiteral("Camera permission required.");
    case CameraCoreDeviceAvailability::permissionDenied:
      return QStringLiteral("Camera permission denied.");
  }
  return std::nullopt;
}
