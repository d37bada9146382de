#pragma once

// The overlay camera shown over screen recordings (after cameraEnabled, which the camera group
// declares). X(property, Property, Kind, "UserDefaultsKey").
#define QUILLORA_SETTINGS_CAMERA_OVERLAY(X)                                                   \
  X(cameraPiPEnabled, CameraPiPEnabled, Bool, "CameraPiPEnabled")                            \
  X(cameraPreviewEnabled, CameraPreviewEnabled, Bool, "CameraPreviewEnabled")                \
  X(cameraMirrorEnabled, CameraMirrorEnabled, Bool, "CameraMirrorEnabled")                   \
  X(cameraResolution, CameraResolution, String, "CameraResolution")                          \
  X(cameraFPS, CameraFPS, String, "CameraFPS")                                               \
  X(cameraCornerRadius, CameraCornerRadius, Double, "CameraCornerRadius")                    \
  X(cameraPiPNormalizedX, CameraPiPNormalizedX, Double, "CameraPiPNormalizedX")              \
  X(cameraPiPNormalizedY, CameraPiPNormalizedY, Double, "CameraPiPNormalizedY")              \
  X(cameraOpacity, CameraOpacity, Double, "CameraOpacity")                                   \
  X(selectedCameraDeviceID, SelectedCameraDeviceID, String, "SelectedCameraDeviceID")        \
  X(cameraSnapToSafeMargins, CameraSnapToSafeMargins, Bool, "CameraSnapToSafeMargins")       \
  X(cameraSnapThreshold, CameraSnapThreshold, Double, "CameraSnapThreshold")                 \
  X(cameraSafeMargin, CameraSafeMargin, Double, "CameraSafeMargin")                          \
  X(cameraPositionPreset, CameraPositionPreset, String, "CameraPositionPreset")              \
  X(cameraSizePreset, CameraSizePreset, String, "CameraSizePreset")                          \
  X(cameraCustomWidth, CameraCustomWidth, Double, "CameraCustomWidth")                       \
  X(cameraCustomHeight, CameraCustomHeight, Double, "CameraCustomHeight")
