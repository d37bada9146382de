#pragma once

// Screenshot settings. X(property, Property, Kind, "UserDefaultsKey"); behaviour in the .cpp.
#define QUILLORA_SETTINGS_CAPTURE(X)                                                        \
  X(isScreenRecordingEnabled, IsScreenRecordingEnabled, Bool, "ScreenRecordingEnabled")     \
  X(screenshotFormat, ScreenshotFormat, String, "ScreenshotFormat")                         \
  X(revealCaptureInFinder, RevealCaptureInFinder, Bool, "RevealCaptureInFinder")            \
  X(allowScreenshotsDuringRecording, AllowScreenshotsDuringRecording, Bool, "AllowScreenshotsDuringRecording")
