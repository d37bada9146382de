#pragma once

// Web capture and web recording settings. X(property, Property, Kind, "UserDefaultsKey").
#define QUILLORA_SETTINGS_WEB(X)                                                                                  \
  X(webCaptureNetworkEnabled, WebCaptureNetworkEnabled, Bool, "WebCaptureNetworkEnabled")                         \
  X(webCaptureOutputDirectoryPath, WebCaptureOutputDirectoryPath, OptionalString, "WebCaptureOutputDirectoryPath") \
  X(webCapturePreferredDefaultOutputDirectoryPath, WebCapturePreferredDefaultOutputDirectoryPath, OptionalString,  \
    "WebCapturePreferredDefaultOutputDirectoryPath")                                                              \
  X(saveInAppBrowserCapturesInFolder, SaveInAppBrowserCapturesInFolder, Bool, "SaveInAppBrowserCapturesInFolder") \
  X(webCaptureHideStickyHeaders, WebCaptureHideStickyHeaders, Bool, "WebCaptureHideStickyHeaders")                \
  X(webCaptureFreezeMotionDuringCapture, WebCaptureFreezeMotionDuringCapture, Bool,                               \
    "WebCaptureFreezeMotionDuringCapture")                                                                        \
  X(webCaptureBrowserThemeID, WebCaptureBrowserThemeID, String, "WebCaptureBrowserThemeID")                       \
  X(webCaptureRestoreLastSession, WebCaptureRestoreLastSession, Bool, "WebCaptureRestoreLastSession")             \
  X(webRecordingNetworkEnabled, WebRecordingNetworkEnabled, Bool, "WebRecordingNetworkEnabled")                   \
  X(webRecordingRestoreLastSession, WebRecordingRestoreLastSession, Bool, "WebRecordingRestoreLastSession")
