#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

enum class RecordingPresetEngine { mobilityCore, appCore };
enum class RecordingPresetVisibility { always, multiDisplayOnly };
enum class RecordingPresetSection { displaySetups, windowCapture, captureProfiles, multiRegionCaptureProfiles };
enum class RecordingPresetPostApplyAction { none, selectWindow, selectRegion, selectMultiWindow, selectMultiRegion };

// The picker a target needs once a preset chose it: "window" → selectWindow … anything else none.
RecordingPresetPostApplyAction recordingPresetPostApplyActionForTarget(const QString& target);


// What a preset writes. Absent optionals leave their setting as it is.
struct RecordingPresetConfiguration {
  QString quality;                     // "Low" … "Ultra", normalised before use
  std::optional<QString> displayMode;  // "single" / "multi"; none: the current mode
  QString target;
  std::optional<bool> recordMicrophone;
  bool showCursor = true;
  std::optional<QString> appCoreAudioCaptureMode;  // "fullSystemAudio" / "perAppAudio"; AppCore only
  RecordingPresetPostApplyAction postApplyAction = RecordingPresetPostApplyAction::none;

  bool operator==(const RecordingPresetConfiguration&) const = default;

  QJsonObject toJson() const;
  // None when a required key is missing, a value has the wrong type or names no case.
  static std::optional<RecordingPresetConfiguration> fromJson(const QJsonObject& object);
};

struct RecordingSetupPreset {
  QString id;
  QString title;
  QString subtitle;
  QString systemImage;
  bool isFactory = true;
  RecordingPresetVisibility visibility = RecordingPresetVisibility::always;
  RecordingPresetSection section = RecordingPresetSection::displaySetups;
  RecordingPresetConfiguration configuration;

  bool operator==(const RecordingSetupPreset&) const = default;

  QJsonObject toJson() const;
  static std::optional<RecordingSetupPreset> fromJson(const QJsonObject& object);
};
