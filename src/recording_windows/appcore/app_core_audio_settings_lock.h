#pragma once

#include "recording/engine/mobility_core_state.h"

// The AppCore audio settings cannot change while a recording runs or is being finished: the
// manager records, or the engine records, stops or finalises. Idle, ready and paused alone do
// not lock them.
inline bool isAppCoreAudioSettingsLocked(bool isRecording, MobilityCoreState state) {
  return isRecording || state == MobilityCoreState::recording || state == MobilityCoreState::stopping ||
         state == MobilityCoreState::finalizing;
}
