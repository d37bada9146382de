#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Stored device choices turned into the devices actually used.
struct CameraCoreResolvedDeviceSelection {
  std::optional<QString> primaryCameraID;
  std::optional<QString> secondaryCameraID;  // may be present while the primary is none
  std::optional<QString> microphoneID;

  bool operator==(const CameraCoreResolvedDeviceSelection&) const = default;
};

namespace CameraCoreSlotSelection {

// Camera 1: the stored id when connected, else (when allowed) the connected fallback, else none.
// Camera 2: the stored id when connected and not Camera 1. Microphone: the stored id when
// connected. Ids compare as exact texts; nothing stored changes.
CameraCoreResolvedDeviceSelection resolve(const std::optional<QString>& storedPrimaryID,
                                          const std::optional<QString>& storedSecondaryID,
                                          const std::optional<QString>& storedMicrophoneID,
                                          const QStringList& videoDeviceIDs, const QStringList& audioDeviceIDs,
                                          bool allowFallbackCamera, const std::optional<QString>& fallbackCameraID);

// The camera used when the user chose none that is connected: there is no system-wide preferred
// camera on Linux, so it is the stored Camera 1 when connected, else the first camera listed.
std::optional<QString> preferredCameraID(const std::optional<QString>& storedPrimaryID, const QStringList& videoDeviceIDs);

}  // namespace CameraCoreSlotSelection
