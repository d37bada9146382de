#pragma once

#include <QtGlobal>
#include <functional>

class AppSettings;
struct HotkeySettings;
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
// Parking for the shared card windows: their parked panels, the modeless prompt as the question
// of the ask-before-pop-in setter, and these windows as the Settings Windows manager sees them.
void installParkedCards();
// The hot keys' view of the parked cards: the store's flag, and its list's changes (told at once).
void connectParkedCards(HotkeySettings& settings);
}
