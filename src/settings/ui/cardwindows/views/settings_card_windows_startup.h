#pragma once

#include <functional>

class AppSettings;
class NotificationCenter;
class RecordingManager;
class SettingsCardSliceWindows;
enum class SettingsTab : quint8;

// The card windows at start-up: installs `cardWindows` as the application's card windows (the
// card headers' pop-out buttons reach it), gives its "All Settings…" the settings window, and
// adds the Recording tab with its Engine & Quality and Recording Target cards, which also open
// alone in their slice windows.
namespace SettingsCardWindowsStartup {
void install(AppSettings& settings, RecordingManager& recordingManager, NotificationCenter& center,
             SettingsCardSliceWindows& cardWindows, std::function<void(SettingsTab)> openSettingsWindow);
}
