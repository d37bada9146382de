#pragma once

#include <QString>
#include <optional>

// Whether the camera side may use a kind of device. On Linux a camera is authorised unless
// opening it is refused (EACCES); microphones through the sound server always are.
enum class CameraCoreMediaAuthorization { notDetermined, authorized, denied, restricted };

// Whether a device slot can deliver.
enum class CameraCoreDeviceAvailability { available, noneFound, disconnected, inUse, permissionRequired, permissionDenied };

// The text shown for an availability; none for `available`. The texts speak of the camera
// whatever slot the value describes.
std::optional<QString> statusText(CameraCoreDeviceAvailability availability);

struct CameraCoreCaptureStatusSnapshot {
  CameraCoreMediaAuthorization cameraAuthorization = CameraCoreMediaAuthorization::notDetermined;
  CameraCoreMediaAuthorization microphoneAuthorization = CameraCoreMediaAuthorization::notDetermined;
  CameraCoreDeviceAvailability primaryAvailability = CameraCoreDeviceAvailability::noneFound;
  CameraCoreDeviceAvailability secondaryAvailability = CameraCoreDeviceAvailability::available;
  CameraCoreDeviceAvailability microphoneAvailability = CameraCoreDeviceAvailability::available;
  // The cameras the session films, by name (none: the slot holds no camera now).
  std::optional<QString> primaryCameraName;
  std::optional<QString> secondaryCameraName;

  bool operator==(const CameraCoreCaptureStatusSnapshot&) const = default;
  std::optional<QString> primaryStatusText() const { return statusText(primaryAvailability); }
};
