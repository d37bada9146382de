#pragma once

#include <QString>
#include <cstdint>

// One audio input the user can pick for per-application audio: a sound-server source (a
// microphone, or a sink's monitor), or one application's own playback, recorded from its
// streams without changing where they play.
struct AudioInputDevice {
  enum class Type { microphone, external };

  QString uniqueID;       // a source's name, or "app:" + the application's identifier
  QString localizedName;  // what the sound server or the application calls itself
  Type type = Type::microphone;
  bool hasAudio = true;
  bool isApplication = false;

  bool operator==(const AudioInputDevice&) const = default;
};

// How an application is named among audio inputs, from what its sound-server client or stream
// says about itself: "app:" + application.id, else + the desktop-file id its process was
// launched from, else + its binary name. Empty when none of them is known.
namespace ApplicationAudioIdentity {

inline const QString kPrefix = QStringLiteral("app:");

QString uniqueID(const QString& applicationID, int64_t processID, const QString& processBinary);
// The desktop-file id (without ".desktop") the process was launched from, when its environment
// says it was launched for this very process; empty otherwise.
QString desktopFileID(int64_t processID);

}  // namespace ApplicationAudioIdentity
