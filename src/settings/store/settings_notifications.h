#pragma once

#include <QString>

// Names of the notifications through which the settings window, the settings store and the
// application shell tell each other about tab selection, scroll requests and window styles. All
// are posted on the default centre with no object; each name is made once, on first use, and
// shared by posters and observers.
namespace SettingsNotifications {

// User info: settingsTabRawValueKey() → the raw value of the tab to select.
const QString& selectSettingsTab();
const QString& settingsTabRawValueKey();
// After the last of a burst of tab changes in the settings window; no user info.
const QString& settingsTabChanged();
const QString& scrollToRecordingTargetCard();
const QString& scrollToRecognizedGameAppsCard();
const QString& settingsWindowStyleChanged();
// Before a different tab-bar style is stored, and after it was.
const QString& settingsWindowTabBarStyleWillChange();
const QString& settingsWindowTabBarStyleChanged();
const QString& uiThemeChanged();

}  // namespace SettingsNotifications
