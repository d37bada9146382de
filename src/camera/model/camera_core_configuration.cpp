#include "camera/model/camera_core_configuration.h"

#include "camera/devices/camera_core_device_catalog.h"
#include "camera/devices/camera_core_slot_selection.h"
#include "settings/store/app_settings.h"

CameraCoreConfiguration CameraCoreConfiguration::fromSettings(const AppSettings& settings,
                                                              const QStringList& connectedVideoDeviceIDs) {
  CameraCoreConfiguration configuration;
  const QString quality = settings.recordingQuality().toLower();
  if (quality == QLatin1String("ultra")) {
    configuration.quality.resolution = CameraCoreResolution::p1080;
    configuration.quality.frameRate = CameraCoreFrameRate::fps30;
  } else if (quality == QLatin1String("high")) {
    configuration.quality.resolution = CameraCoreResolution::p1080;
    configuration.quality.frameRate = CameraCoreFrameRate::fps60;
  }
  const QString codec = settings.cameraCoreCodec().toLower();
  configuration.quality.codec =
      codec.contains(QLatin1String("265")) || codec.contains(QLatin1String("hevc")) ? CameraCoreCodec::h265
                                                                                   : CameraCoreCodec::h264;
  if (quality == QLatin1String("high") || quality == QLatin1String("ultra"))
    configuration.encodingTier = CameraCoreEncodingTier::high;
  else if (quality == QLatin1String("low"))
    configuration.encodingTier = CameraCoreEncodingTier::low;
  else
    configuration.encodingTier = CameraCoreEncodingTier::medium;

  // With no camera connected at all, the stored choice is kept so that the engine can say the
  // selected camera is unavailable rather than that none was chosen.
  const auto stored = settings.cameraCoreCameraID();
  configuration.cameraDeviceID = CameraCoreSlotSelection::preferredCameraID(stored, connectedVideoDeviceIDs);
  if (!configuration.cameraDeviceID && stored && !stored->isEmpty()) configuration.cameraDeviceID = stored;
  const auto secondary = settings.cameraCoreSecondaryCameraID();
  if (secondary && !secondary->isEmpty()) configuration.secondaryCameraDeviceID = secondary;
  configuration.audioEnabled = settings.cameraCoreAudioEnabled();
  configuration.previewSize = QSizeF(640, 480);
  configuration.mirrored = settings.cameraCoreMirrorEnabled();
  configuration.filterID = settings.cameraCoreFilterIDCase();
  return configuration;
}

CameraCoreConfiguration CameraCoreConfiguration::fromSettings(const AppSettings& settings) {
  QStringList ids;
  for (const auto& info : CameraCoreDeviceCatalog::discoverVideoDevices()) ids.append(info.uniqueID);
  return fromSettings(settings, ids);
}
