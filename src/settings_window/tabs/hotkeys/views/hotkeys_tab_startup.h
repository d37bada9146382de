#pragma once

class AppSettings;
class HotkeyManager;
class SettingsCardSliceWindows;

// Start-up of the Hot Keys tab: its page in the settings window, the six hot-key cards in the
// card windows, and the parked-cards flag in the settings the hot-key manager reads.
namespace HotkeysTabStartup {
void install(AppSettings& settings, HotkeyManager& manager, SettingsCardSliceWindows& cardWindows);
}  // namespace HotkeysTabStartup
