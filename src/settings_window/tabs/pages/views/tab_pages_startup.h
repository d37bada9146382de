#pragma once

#include "settings_window/tabs/pages/views/about_uninstall_section.h"

class AppSettings;
class NotificationCenter;
class RecordingManager;
class SettingsCardSliceWindows;

// Start-up of the Screenshots, Save Location, Appearance and App Behavior pages (and Support's
// until the support area fills it), their cards in the card windows, and the uninstall operation
// the "Remove Quillora" section runs.
namespace TabPagesStartup {
void install(AppSettings& settings, RecordingManager& recording, NotificationCenter& center,
             SettingsCardSliceWindows& cardWindows, AboutUninstallSection::UninstallOperation uninstall);
}  // namespace TabPagesStartup
