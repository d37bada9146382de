#pragma once

// Recording quality, format, output folders, engine, target, microphone, cursor and control-bar
// size. X(property, Property, Kind, "UserDefaultsKey"). The engine and target rules live in
// recording_target_rules.cpp.
#define QUILLORA_SETTINGS_RECORDING(X)                                                                            \
  X(recordingQuality, RecordingQuality, String, "RecordingQuality")                                               \
  X(mobilityCoreRecordingQuality, MobilityCoreRecordingQuality, String, "MobilityCoreRecordingQuality")           \
  X(appCoreRecordingQuality, AppCoreRecordingQuality, String, "AppCoreRecordingQuality")                          \
  X(lastMobilityCorePresetID, LastMobilityCorePresetID, OptionalString, "LastMobilityCorePresetID")               \
  X(lastAppCorePresetID, LastAppCorePresetID, OptionalString, "LastAppCorePresetID")                              \
  X(recordingFormat, RecordingFormat, String, "RecordingFormat")                                                  \
  X(recordingOutputDirectoryPath, RecordingOutputDirectoryPath, OptionalString, "RecordingOutputDirectoryPath")   \
  X(recordingPreferredDefaultOutputDirectoryPath, RecordingPreferredDefaultOutputDirectoryPath, OptionalString,   \
    "RecordingPreferredDefaultOutputDirectoryPath")                                                               \
  X(recordingEngine, RecordingEngine, String, "RecordingEngine")                                                  \
  X(recordingTarget, RecordingTarget, String, "RecordingTarget")                                                  \
  X(recordMicrophone, RecordMicrophone, Bool, "RecordMicrophone")                                                 \
  X(showCursorInRecording, ShowCursorInRecording, Bool, "ShowCursorInRecording")                                  \
  X(recordingOverlayWidth, RecordingOverlayWidth, Double, "RecordingOverlayWidth")                                \
  X(recordingOverlayHeight, RecordingOverlayHeight, Double, "RecordingOverlayHeight")
