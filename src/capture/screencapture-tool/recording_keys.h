#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

// The recording hot keys the running application has grabbed on the root window. While the
// selection holds the keyboard those grabs never fire, so the selection takes these keys itself
// and hands them on (see SelectionSession).
struct RecordingKey {
  quint32 keysym = 0;      // the key's unshifted keysym
  quint8 modifiers = 0;    // KeyModifier flags
  QString action;          // the hot-key action ("recording_toggle")
};

namespace RecordingKeys {

// The user's current bindings of the recording toggle and its pause, as the application stored
// them. Only bindings with modifiers: a bare key is never grabbed (the application watches it
// without taking it), so it reaches the application whoever holds the keyboard.
std::vector<RecordingKey> fromSettings();

// Asks the running application to perform the action (its hot-key action method on the session
// bus, never starting a copy) and waits for its answer; false with the reason in *error when it
// did not take it.
bool handOn(const RecordingKey& key, QString* error);

}  // namespace RecordingKeys
