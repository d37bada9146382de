#pragma once

// Camera overlay and CameraCore settings. X(property, Property, Kind, "UserDefaultsKey").
#define QUILLORA_SETTINGS_CAMERA(X) \
  X(cameraEnabled, CameraEnabled, Bool, "CameraEnabled")
