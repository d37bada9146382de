#pragma once

#include <QDateTime>
#include <QString>

// The audio routing of one per-application audio recording, chosen by the orchestration before
// the start. The capture facade only keeps it, hands it to the per-application audio engine and
// clears it once that engine has started; the engine gives the fields their meaning.
struct AppCoreRecordingSessionAudioState {
  QString mode;           // "fullSystemAudio" or "perAppAudio"
  QString configuration;  // the engine's own description of the routing
  QDateTime creationDate;

  bool operator==(const AppCoreRecordingSessionAudioState&) const = default;
};
