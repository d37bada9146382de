#pragma once

#include "recording/presets/recording_setup_preset.h"

#include <optional>

class AppSettings;
class RecordingManager;

// Writes a Quick Setup preset into the recording settings of one engine, restores the settings
// from before the session, and tells which offered preset the settings match. Main thread.
namespace RecordingPresetApplicator {

// None: refused (a recording runs or the camera window is open), nothing written; the caller
// shows the cannot-change alert. `none` also when the engine is not the selected one.
std::optional<RecordingPresetPostApplyAction> apply(const RecordingSetupPreset& preset, RecordingPresetEngine engine,
                                                    AppSettings& settings, RecordingManager& manager);
std::optional<RecordingPresetPostApplyAction> resetToBaseline(RecordingPresetEngine engine, AppSettings& settings,
                                                              RecordingManager& manager);

RecordingPresetConfiguration currentConfiguration(const AppSettings& settings, RecordingPresetEngine engine);
// The form two configurations are compared in: quality normalised, display mode filled in and
// the target as the engine would take it.
RecordingPresetConfiguration comparableConfiguration(const RecordingPresetConfiguration& configuration,
                                                     const AppSettings& settings, bool atLeast4K);
RecordingPresetConfiguration comparableConfiguration(const RecordingPresetConfiguration& configuration,
                                                     const AppSettings& settings);
// The first offered preset the current settings match.
std::optional<QString> activePresetID(const AppSettings& settings, RecordingPresetEngine engine, bool atLeast4K);
std::optional<QString> activePresetID(const AppSettings& settings, RecordingPresetEngine engine);

void showCannotChangeSetupAlert();
// Opens the picker the action names; what is picked becomes the next recording's target.
void performPostApplyAction(RecordingPresetPostApplyAction action, RecordingManager& manager);

}  // namespace RecordingPresetApplicator
