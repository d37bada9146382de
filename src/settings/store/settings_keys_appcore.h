#pragma once

// AppCore, display and exclusion settings. X(property, Property, Kind, "UserDefaultsKey").
// appCoreAudioCaptureMode holds "fullSystemAudio" or "perAppAudio".
#define QUILLORA_SETTINGS_APPCORE(X)                                                                         \
  X(appCoreAudioCaptureMode, AppCoreAudioCaptureMode, String, "Quillora.AppCore.AudioCaptureMode")           \
  X(appCoreAudioCaptureEnabled, AppCoreAudioCaptureEnabled, Bool, "AppCoreAudioCaptureEnabled")              \
  X(appCoreMicrophoneEnabled, AppCoreMicrophoneEnabled, Bool, "AppCoreMicrophoneEnabled")                    \
  X(appCoreCameraEnabled, AppCoreCameraEnabled, Bool, "AppCoreCameraEnabled")                                \
  X(displayMode, DisplayMode, String, "DisplayMode")
