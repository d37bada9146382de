#pragma once

class AppSettings;
class NotificationCenter;
class RecordingManager;

// The Recording tab at start-up: its page in the settings window (after the card windows installed
// theirs), the Display Setup card for card windows, the AppCore audio guide window's content and
// the session bar size section of the settings window style sheet.
namespace RecordingTabStartup {

void install(AppSettings& settings, RecordingManager& recordingManager, NotificationCenter& center);

}  // namespace RecordingTabStartup
