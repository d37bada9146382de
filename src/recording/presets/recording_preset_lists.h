#pragma once

#include "recording/presets/recording_setup_preset.h"

#include <QList>
#include <QPair>
#include <optional>

class AppSettings;

// The built-in recording presets of the two engines that take them, one list per display
// setup, and which of them the Quick Setup sheet offers now.
namespace RecordingPresetCatalog {

// Built once, immutable afterwards; safe from any thread.
const QList<RecordingSetupPreset>& singleDisplayPresets(RecordingPresetEngine engine);
const QList<RecordingSetupPreset>& multiDisplayPresets(RecordingPresetEngine engine);
QList<RecordingSetupPreset> allPresets(RecordingPresetEngine engine);
// The first preset of allPresets with that exact id.
std::optional<RecordingSetupPreset> preset(const QString& id, RecordingPresetEngine engine);
bool containsPreset(const std::optional<QString>& id, RecordingPresetEngine engine);

QList<RecordingSetupPreset> webRecordingPresets(const QString& displayMode);
QList<RecordingSetupPreset> windowCaptureProfiles(const QString& idPrefix, const QString& target,
                                                  const QString& displayMode, bool perAppAudio);
QList<RecordingSetupPreset> multiRegionCaptureProfiles(const QString& idPrefix, const QString& target,
                                                       const QString& displayMode);

// The presets the sheet offers for the settings as they stand, in list order; "Ultra" ones only
// with a 4K screen connected.
QList<RecordingSetupPreset> offeredPresets(RecordingPresetEngine engine, const AppSettings& settings,
                                           bool atLeast4K);
QList<RecordingSetupPreset> offeredPresets(RecordingPresetEngine engine, const AppSettings& settings);
QList<QPair<RecordingPresetSection, QList<RecordingSetupPreset>>> offeredPresetSections(
    RecordingPresetEngine engine, const AppSettings& settings, bool atLeast4K);
QList<QPair<RecordingPresetSection, QList<RecordingSetupPreset>>> offeredPresetSections(RecordingPresetEngine engine,
                                                                                       const AppSettings& settings);

// "  high " → "High"; unknown → "Medium"; "Ultra" only with a 4K screen, else "High".
QString normalizedQuality(const QString& quality, bool atLeast4K);
QString normalizedQuality(const QString& quality);

}  // namespace RecordingPresetCatalog

// The settings store's question, answered from the catalogue; installed at start-up.
void installRecordingSetupPresetCatalog();
