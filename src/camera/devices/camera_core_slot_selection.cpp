#include "camera/devices/camera_core_slot_selection.h"

namespace CameraCoreSlotSelection {

CameraCoreResolvedDeviceSelection resolve(const std::optional<QString>& storedPrimaryID,
                                          const std::optional<QString>& storedSecondaryID,
                                          const std::optional<QString>& storedMicrophoneID,
                                          const QStringList& videoDeviceIDs, const QStringList& audioDeviceIDs,
                                          bool allowFallbackCamera, const std::optional<QString>& fallbackCameraID) {
  CameraCoreResolvedDeviceSelection result;
  if (storedPrimaryID && videoDeviceIDs.contains(*storedPrimaryID))
    result.primaryCameraID = storedPrimaryID;
  else if (allowFallbackCamera && fallbackCameraID && videoDeviceIDs.contains(*fallbackCameraID))
    result.primaryCameraID = fallbackCameraID;
  if (storedSecondaryID && videoDeviceIDs.contains(*storedSecondaryID) && storedSecondaryID != result.primaryCameraID)
    result.secondaryCameraID = storedSecondaryID;
  if (storedMicrophoneID && audioDeviceIDs.contains(*storedMicrophoneID)) result.microphoneID = storedMicrophoneID;
  return result;
}

std::optional<QString> preferredCameraID(const std::optional<QString>& storedPrimaryID, const QStringList& videoDeviceIDs) {
  const std::optional<QString> first =
      videoDeviceIDs.isEmpty() ? std::nullopt : std::optional<QString>(videoDeviceIDs.first());
  return resolve(storedPrimaryID, std::nullopt, std::nullopt, videoDeviceIDs, {}, true, first).primaryCameraID;
}

}  // namespace CameraCoreSlotSelection
