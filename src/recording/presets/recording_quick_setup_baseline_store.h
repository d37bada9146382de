#pragma once

#include "recording/presets/recording_setup_preset.h"

#include <QHash>
#include <QString>
#include <optional>

class AppSettings;
class UserDefaults;

// The recording settings Quick Setup can change, as they were before it first changed them for
// one engine in one display mode.
struct RecordingQuickSetupBaseline {
  QString quality;
  QString target;
  bool recordMicrophone = false;
  bool showCursor = true;
  std::optional<QString> appCoreAudioCaptureMode;  // AppCore only
  // The engine's remembered preset ("LastMobilityCorePresetID" / "LastAppCorePresetID").
  std::optional<QString> rememberedPresetID;
  bool operator==(const RecordingQuickSetupBaseline&) const = default;

  static RecordingQuickSetupBaseline fromSettings(const AppSettings& settings, RecordingPresetEngine engine);
  // As a preset configuration for `displayMode`, the microphone always present.
  RecordingPresetConfiguration configuration(const QString& displayMode) const;

  // "displayMode" is neither written nor read; the first four keys are required.
  QJsonObject toJson() const;
  static std::optional<RecordingQuickSetupBaseline> fromJson(const QJsonObject& object);
};

// The baselines of the open Quick Setup session, in memory only: one per engine and display
// mode, each recorded once while the session lasts. Entries an older version kept under
// "QuickSetupBaseline_<engine>_<mode>" are removed, never read.
namespace RecordingQuickSetupBaselineStore {

QString engineText(RecordingPresetEngine engine);  // "mobilityCore", "appCore"
QString sessionKey(RecordingPresetEngine engine, const QString& displayMode);
QString legacyKey(const QString& sessionKey);

bool isSessionActive();
// Starts a session with no baselines unless one is active.
void beginSessionIfNeeded();
// Records the baseline of `engine` in the current display mode unless one is recorded.
void captureIfNeeded(AppSettings& settings, RecordingPresetEngine engine);
std::optional<RecordingQuickSetupBaseline> recordedBaseline(RecordingPresetEngine engine, const QString& displayMode);
bool hasRecordedBaseline(RecordingPresetEngine engine, const QString& displayMode);
// Whether the engine would take the baseline's target (a target it no longer allows falls back).
bool isValid(const RecordingQuickSetupBaseline& baseline, RecordingPresetEngine engine, const QString& displayMode,
             const AppSettings& settings);
// The recorded baseline when valid; an invalid one is logged.
std::optional<RecordingQuickSetupBaseline> validBaseline(RecordingPresetEngine engine, const QString& displayMode,
                                                         const AppSettings& settings);
// Whether the engine's settings are exactly those the session's baseline recorded, the quality
// as written and the remembered preset included (false without one).
bool currentSettingsMatchBaseline(const AppSettings& settings, RecordingPresetEngine engine);
// Forgets every baseline, ends the session and removes the four legacy entries.
void endSession(UserDefaults& defaults);

}  // namespace RecordingQuickSetupBaselineStore
