#include "camera/engine/camera_core_camera_slot.h"

QString rawValue(CameraCoreCameraSlot slot) {
  return slot == CameraCoreCameraSlot::primary ? QStringLiteral("primary") : QStringLiteral("secondary");
}

QString displayName(CameraCoreCameraSlot slot) {
  return slot == CameraCoreCameraSlot::primary ? QStringLiteral("Camera 1") : QStringLiteral("Camera 2");
}

std::optional<CameraCoreCameraSlot> cameraSlotFromRawValue(const QString& raw) {
  for (CameraCoreCameraSlot slot : allCameraSlots())
    if (rawValue(slot) == raw) return slot;
  return std::nullopt;
}

QList<CameraCoreCameraSlot> allCameraSlots() { return {CameraCoreCameraSlot::primary, CameraCoreCameraSlot::secondary}; }
