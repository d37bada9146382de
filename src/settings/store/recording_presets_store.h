#pragma once

// What the settings store keeps of recording presets: the last applied preset per engine (the
// settings lastMobilityCorePresetID and lastAppCorePresetID), its clean-up, and the settings
// derived from others: the quality of the current engine and the size of a camera size preset.
// The presets themselves belong to the presets component (RecordingSetupPresetCatalog).

#include <QSizeF>
#include <QString>

class AppSettings;

// Removes the retired custom-preset keys and forgets remembered preset identifiers that the
// catalogue no longer knows ("mc_smooth" was renamed "mc_window_demo"). Without a catalogue in
// the process every identifier is kept, so that a choice is never lost to a missing component.
void removeCustomRecordingPresets(AppSettings& settings);

// The recording quality of the current engine: MobilityCore's for "sc", AppCore's for
// "appcore", the general one otherwise. Setting it writes only that setting (an ordinary write).
QString effectiveRecordingQuality(const AppSettings& settings);
void setEffectiveRecordingQuality(AppSettings& settings, const QString& quality);

// Camera overlay size in device-independent pixels for a size preset name (exact, case-sensitive
// match); any other name gives the medium size.
QSizeF cameraSize(const QString& presetName);
