#pragma once

// AppCore capture shape, audio-only sources, AppCore camera, all-displays recordings and the
// capture exclusions (after the AppCore group's engine-rule keys).
// X(property, Property, Kind, "UserDefaultsKey").
// appCoreCaptureShape holds "screen" or "audioOnly"; appCoreAudioOnlySourceSelection
// "applicationAudio", "microphone" or "both"; the string lists are sets (no repeats, no order).
#define QUILLORA_SETTINGS_DISPLAYS(X)                                                                             \
  X(appCoreCaptureShape, AppCoreCaptureShape, String, "Quillora.AppCore.CaptureShape")                            \
  X(appCoreAudioOnlySourceSelection, AppCoreAudioOnlySourceSelection, String,                                     \
    "Quillora.AppCore.AudioOnly.SourceSelection")                                                                 \
  X(appCorePerAppAudioInputDeviceUID, AppCorePerAppAudioInputDeviceUID, String,                                   \
    "Quillora.AppCore.PerAppAudio.InputDeviceUID")                                                                \
  X(perAppAudioMicrophoneTagsPayload, PerAppAudioMicrophoneTagsPayload, Data,                                     \
    "Quillora.AppCore.PerAppAudio.MicrophoneTags.v1")                                                             \
  X(appCoreCameraDeviceID, AppCoreCameraDeviceID, String, "AppCoreCameraDeviceID")                               \
  X(appCoreCameraPreviewEnabled, AppCoreCameraPreviewEnabled, Bool, "AppCoreCameraPreviewEnabled")                \
  X(autoStartRecordingAfterDisplaySelection, AutoStartRecordingAfterDisplaySelection, Bool,                       \
    "AutoStartRecordingAfterDisplaySelection")                                                                    \
  X(allDisplaysAudioDisplayID, AllDisplaysAudioDisplayID, OptionalDisplayID, "AllDisplaysAudioDisplayID")         \
  X(allDisplaysDuplicateAudioToAllFiles, AllDisplaysDuplicateAudioToAllFiles, Bool,                               \
    "AllDisplaysDuplicateAudioToAllFiles")                                                                        \
  X(excludedAppsFromWindowCapture, ExcludedAppsFromWindowCapture, StringList, "ExcludedAppsFromWindowCapture")    \
  X(allAddedApps, AllAddedApps, StringList, "AllAddedApps")                                                       \
  X(excludedAppsFromMobilityCoreRecording, ExcludedAppsFromMobilityCoreRecording, StringList,                     \
    "ExcludedAppsFromMobilityCoreRecording")                                                                      \
  X(allAddedAppsForMobilityCoreRecording, AllAddedAppsForMobilityCoreRecording, StringList,                       \
    "AllAddedAppsForMobilityCoreRecording")                                                                       \
  X(excludeWallpaperFromRecording, ExcludeWallpaperFromRecording, Bool, "ExcludeWallpaperFromRecording")          \
  X(excludeDockFromRecording, ExcludeDockFromRecording, Bool, "ExcludeDockFromRecording")                         \
  X(excludeMenuBarFromRecording, ExcludeMenuBarFromRecording, Bool, "ExcludeMenuBarFromRecording")

class AppSettings;

// True exactly when the engine is "appcore" and the capture shape "audioOnly".
bool isAppCoreAudioOnlyCapture(const AppSettings& settings);
