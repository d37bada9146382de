#pragma once

// Preferences kept outside the published settings: read from the user-defaults domain each time
// they are needed and written straight back, so that windows and pipelines that do not observe
// the settings object always see the current value. Also the main-thread announcement of the
// multi-region session panel's visibility.

#include <QString>
#include <QtGlobal>
#include <optional>

class AppSettings;
class UserDefaults;

// The settings window's tabs, by index.
enum class SettingsTab : quint8 { screenshots, recording, saveLocation, hotkeys, appearance, notifications, support, about };

QString settingsTabRawValue(SettingsTab tab);
// The tab of exactly that raw value ("saveLocation"; case-sensitive), if any.
std::optional<SettingsTab> settingsTabFromRawValue(const QString& raw);
// Indexes 0 to 6 give that tab, 7 (about) gives support, anything larger screenshots.
SettingsTab restorableTab(quint8 rawIndex);
// The tab stored under "LastSettingsTabRawValue", when one is remembered (any other text: none).
std::optional<SettingsTab> storedLastSettingsTab(const UserDefaults& defaults);

// Remembers the selected tab; the About tab is remembered as the Support tab.
void saveLastSettingsTab(AppSettings& settings, SettingsTab tab);

// Whether popped-out settings windows are kept out of screen captures.
bool hidePoppedOutSettingsSlicesFromCaptures(AppSettings& settings);
// Does nothing when the stored choice already equals `hide`; otherwise sends the object's change
// signal, stores the choice and applies it to the registered settings windows.
void setHidePoppedOutSettingsSlicesFromCaptures(AppSettings& settings, bool hide);

// Whether the web-capture browser captures pages by itself; read at every decision.
bool isWebCaptureAutomaticCaptureEnabled(const UserDefaults& defaults);
// Stores the choice (also when unchanged), sends the object's change signal and posts
// "AppSettingsChanged".
void setWebCaptureAutomaticCaptureEnabled(AppSettings& settings, bool enabled);

// Posts "MultiRegionSessionPanelVisibilityChanged" on the main thread: at once when called there,
// else from one task queued on the main thread.
void postMultiRegionSessionPanelVisibilityChanged(AppSettings& settings);
