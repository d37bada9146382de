#pragma once

#include "camera/model/camera_core_quality.h"

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

class AppSettings;

// How the camera engine is to capture and record, built from the settings before every session
// start.
struct CameraCoreConfiguration {
  std::optional<QString> cameraDeviceID;
  std::optional<QString> secondaryCameraDeviceID;  // none: one camera
  std::optional<QString> microphoneDeviceID;
  bool audioEnabled = true;
  CameraCoreQuality quality;
  CameraCoreEncodingTier encodingTier = CameraCoreEncodingTier::medium;
  QSizeF previewSize{640, 480};
  bool mirrored = true;
  CameraCoreFilterID filterID = CameraCoreFilterID::none;

  // Never fails. Quality and tier follow "RecordingQuality"; the codec "CameraCoreCodec".
  // Camera 1 is the stored "CameraCoreCameraID" when that camera is connected, else the first
  // camera, else the stored id (no camera is connected: the engine reports it unavailable), else
  // none; Camera 2 is the stored "CameraCoreSecondaryCameraID" (the engine drops it
  // when it is missing or equals Camera 1); the microphone stays the default input (none).
  static CameraCoreConfiguration fromSettings(const AppSettings& settings, const QStringList& connectedVideoDeviceIDs);
  // The same over the cameras connected now.
  static CameraCoreConfiguration fromSettings(const AppSettings& settings);
};
