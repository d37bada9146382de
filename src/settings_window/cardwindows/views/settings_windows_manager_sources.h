#pragma once

class SettingsCardSliceWindows;
class SettingsUndockedCardWindows;

// The Settings Windows manager's view of this subsystem's own windows: the Settings Sections
// launcher, the visible slice windows of cards that are not parked (by title) and the parked
// panels (by title), each with its pin and close.
namespace SettingsWindowsManagerOwnSources {
void install(SettingsCardSliceWindows& cards, SettingsUndockedCardWindows& parked);
void uninstall();
}  // namespace SettingsWindowsManagerOwnSources
