#pragma once

#include "settings/store/setting_enums.h"

#include <QString>

class UserDefaults;

// What the system tray menu offers for settings: the "Settings" row, the "Settings Sections…"
// row, both or neither, stored as its case name under "QuilloraSettingsMenuPresentation".
namespace SettingsMenuPresentationRules {

// The stored presentation, else the one the three older switches amounted to, which is then
// stored (the older keys are left in place):
//   - a string stored under the key wins: its case, or fullSettingsOnly when it names none;
//   - otherwise full = "ShowFullSettingsInMenuBar" (true unless a stored Bool says otherwise)
//     and, only when "SettingsPopoutLauncherEnabled" holds true and
//     "ShowSettingsPopoutLauncherInMenuBar" holds a Bool b, the launcher row b;
//     without such a b: fullSettingsOnly when full, else none.
// Values of another type (a string "true") count as absent. The settings call it when they load;
// the preferences transfer calls it for the standard store.
SettingsMenuPresentation resolveStored(UserDefaults& defaults);

// The option's title in the picker ("Settings only", "Settings Sections only", "Both",
// "Neither") and its description; the "none" description quotes the shortcuts of
// "show_settings" and "show_settings_popout_launcher" (each "not assigned" when empty).
QString optionTitle(SettingsMenuPresentation presentation);
QString description(SettingsMenuPresentation presentation, const QString& settingsShortcut,
                    const QString& launcherShortcut);
// An empty shortcut text reads "not assigned".
QString shortcutOrNotAssigned(const QString& shortcut);

bool showsSettingsRow(SettingsMenuPresentation presentation);
bool showsSectionsRow(SettingsMenuPresentation presentation);

}  // namespace SettingsMenuPresentationRules
