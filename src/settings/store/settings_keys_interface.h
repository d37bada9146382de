#pragma once

// Quit protection, interface, colour vision and settings-window settings.
// X(property, Property, Kind, "UserDefaultsKey").
#define QUILLORA_SETTINGS_INTERFACE(X) \
  X(showCameraCoreCard, ShowCameraCoreCard, Bool, "ShowCameraCoreCard")
