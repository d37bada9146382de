#pragma once

#include <QHash>
#include <QString>

enum class CameraCoreMediaType { video, audio };

// One connected camera or microphone as the camera side lists it.
struct CameraCoreDeviceInfo {
  QString uniqueID;       // the camera's V4L2 id, or the microphone's PulseAudio source name
  QString localizedName;  // what the system shows
  CameraCoreMediaType mediaType = CameraCoreMediaType::video;

  bool operator==(const CameraCoreDeviceInfo&) const = default;
};

inline size_t qHash(const CameraCoreDeviceInfo& info, size_t seed = 0) {
  return qHashMulti(seed, info.uniqueID, info.localizedName, int(info.mediaType));
}
