#pragma once

// The CameraCore engine: cameras, filter, overlay documents, loupe, windows and recovery.
// X(property, Property, Kind, "UserDefaultsKey").
// cameraCoreCaptureMode holds "single" or "multi"; cameraCoreFilterID a filter name (camera
// filter cases below); cameraCoreOverlayDocuments the JSON of the slot list
// (camera_core_overlay_documents.h).
#define QUILLORA_SETTINGS_CAMERA_CORE(X)                                                                         \
  X(cameraCoreCodec, CameraCoreCodec, String, "CameraCoreCodec")                                                 \
  X(cameraCoreAudioEnabled, CameraCoreAudioEnabled, Bool, "CameraCoreAudioEnabled")                              \
  X(cameraCoreCameraID, CameraCoreCameraID, OptionalString, "CameraCoreCameraID")                                \
  X(cameraCoreSecondaryCameraID, CameraCoreSecondaryCameraID, OptionalString, "CameraCoreSecondaryCameraID")     \
  X(cameraCoreCaptureMode, CameraCoreCaptureMode, String, "CameraCoreCaptureMode")                               \
  X(cameraCoreMicrophoneID, CameraCoreMicrophoneID, OptionalString, "CameraCoreMicrophoneID")                    \
  X(cameraCoreMirrorEnabled, CameraCoreMirrorEnabled, Bool, "CameraCoreMirrorEnabled")                           \
  X(cameraCoreFilterID, CameraCoreFilterID, String, "CameraCoreFilterID")                                        \
  X(cameraCoreOverlayEnabled, CameraCoreOverlayEnabled, Bool, "CameraCoreOverlayEnabled")                        \
  X(cameraCoreOverlayDocuments, CameraCoreOverlayDocuments, Data, "CameraCoreOverlayDocuments")                  \
  X(cameraCoreOverlayAutoOrient, CameraCoreOverlayAutoOrient, Bool, "CameraCoreOverlayAutoOrient")               \
  X(cameraCoreDocumentSidePanelEnabled, CameraCoreDocumentSidePanelEnabled, Bool,                                \
    "CameraCoreDocumentSidePanelEnabled")                                                                        \
  X(cameraCoreVideoLoupeEnabled, CameraCoreVideoLoupeEnabled, Bool, "CameraCoreVideoLoupeEnabled")               \
  X(cameraCoreVideoLoupeZoom, CameraCoreVideoLoupeZoom, Double, "CameraCoreVideoLoupeZoom")                      \
  X(cameraCoreVideoLoupeSizePercent, CameraCoreVideoLoupeSizePercent, Double, "CameraCoreVideoLoupeSizePercent") \
  X(cameraCoreVideoLoupeCenterX, CameraCoreVideoLoupeCenterX, Double, "CameraCoreVideoLoupeCenterX")             \
  X(cameraCoreVideoLoupeCenterY, CameraCoreVideoLoupeCenterY, Double, "CameraCoreVideoLoupeCenterY")             \
  X(cameraCoreWindowPinned, CameraCoreWindowPinned, Bool, "CameraCoreWindowPinned")                              \
  X(cameraCoreSecondaryWindowPinned, CameraCoreSecondaryWindowPinned, Bool, "CameraCoreSecondaryWindowPinned")   \
  X(cameraCoreWarmUpOverride, CameraCoreWarmUpOverride, String, "CameraCoreWarmUpOverride")                      \
  X(cameraCoreAutoRecovery, CameraCoreAutoRecovery, Bool, "CameraCoreAutoRecovery")                              \
  X(cameraCoreRecoveryGracePeriod, CameraCoreRecoveryGracePeriod, Int, "CameraCoreRecoveryGracePeriod")          \
  X(cameraCoreSaveOnDisconnect, CameraCoreSaveOnDisconnect, Bool, "CameraCoreSaveOnDisconnect")
