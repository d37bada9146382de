#pragma once

class AppSettings;
class RecordingManager;
class SettingsCardSliceWindows;

// Start-up of the exclusion editors: the contents of the two removal guide windows
// ("windowCaptureExclusionRemove", "recordingExclusionRemove") and the "Application Exclusions"
// and "Recording Exclusions" cards in the card windows.
namespace ExclusionEditorsStartup {
void install(AppSettings& settings, RecordingManager& recordingManager, SettingsCardSliceWindows& cardWindows);
}  // namespace ExclusionEditorsStartup
