#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// Which camera a source or a message is about.
enum class CameraCoreCameraSlot { primary, secondary };

QString rawValue(CameraCoreCameraSlot slot);      // "primary", "secondary"
QString displayName(CameraCoreCameraSlot slot);   // "Camera 1", "Camera 2": the camera's name in every log line
std::optional<CameraCoreCameraSlot> cameraSlotFromRawValue(const QString& raw);
QList<CameraCoreCameraSlot> allCameraSlots();

// Camera 1 and Camera 2; never a second microphone, not even when the first is lost.
namespace CameraCoreCaptureLimits {
constexpr int maxCameras = 2;
constexpr int maxMicrophones = 1;
}  // namespace CameraCoreCaptureLimits
