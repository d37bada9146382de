#pragma once

// Quit protection, information notes, settings-window size and style, Dock (taskbar) presence,
// colour vision, accent colours and the interface theme (after the interface group's
// showCameraCoreCard). X(property, Property, Kind, "UserDefaultsKey").
// Colours are "#RRGGBBAA" text (appearance_settings.h gives them as QColor); the theme and the
// window styles hold their case names.
#define QUILLORA_SETTINGS_APPEARANCE(X)                                                                           \
  X(enableQuitProtectionOverlay, EnableQuitProtectionOverlay, Bool, "EnableQuitProtectionOverlay")                \
  X(quitProtectionOverlayDuration, QuitProtectionOverlayDuration, Double, "QuitProtectionOverlayDuration")        \
  X(showInformationNotes, ShowInformationNotes, Bool, "ShowInformationNotes")                                     \
  X(recordingEngineGuideExpanded, RecordingEngineGuideExpanded, Bool, "RecordingEngineGuideExpanded")             \
  X(showMenuTooltips, ShowMenuTooltips, Bool, "ShowMenuTooltips")                                                 \
  X(showOverlaySizeControls, ShowOverlaySizeControls, Bool, "ShowOverlaySizeControls")                            \
  X(settingsWindowWidth, SettingsWindowWidth, Double, "SettingsWindowWidth")                                      \
  X(settingsWindowHeight, SettingsWindowHeight, Double, "SettingsWindowHeight")                                   \
  X(hideFromDock, HideFromDock, Bool, "HideFromDock")                                                             \
  X(quitProtectionEnabled, QuitProtectionEnabled, Bool, "QuitProtectionEnabled")                                  \
  X(silentSettingsQuitProtectionEnabled, SilentSettingsQuitProtectionEnabled, Bool,                               \
    "SilentSettingsQuitProtectionEnabled")                                                                        \
  X(silentSettingsQuitProtectionAllWindows, SilentSettingsQuitProtectionAllWindows, Bool,                         \
    "SilentSettingsQuitProtectionAllWindows")                                                                     \
  X(silentSettingsQuitProtectionSelectedWindowIDs, SilentSettingsQuitProtectionSelectedWindowIDs, StringList,     \
    "SilentSettingsQuitProtectionSelectedWindowIDs")                                                              \
  X(useWhiteMenuIcons, UseWhiteMenuIcons, Bool, "UseWhiteMenuIcons")                                              \
  X(redGreenColorblindModeEnabled, RedGreenColorblindModeEnabled, Bool, "RedGreenColorblindModeEnabled")          \
  X(blueYellowColorblindModeEnabled, BlueYellowColorblindModeEnabled, Bool, "BlueYellowColorblindModeEnabled")    \
  X(blueYellowColorPreference, BlueYellowColorPreference, String, "BlueYellowColorPreference")                    \
  X(keepGreenAsGreenInBlueYellowMode, KeepGreenAsGreenInBlueYellowMode, Bool, "KeepGreenAsGreenInBlueYellowMode") \
  X(changeRedToBlueInRedGreenMode, ChangeRedToBlueInRedGreenMode, Bool, "ChangeRedToBlueInRedGreenMode")          \
  X(hideRecordingOverlay, HideRecordingOverlay, Bool, "HideRecordingOverlay")                                     \
  X(hideRecordingOverlayWindowAndRegion, HideRecordingOverlayWindowAndRegion, Bool,                               \
    "HideRecordingOverlayWindowAndRegion")                                                                        \
  X(iconColor, IconColor, String, "IconColor")                                                                    \
  X(windowHighlightColor, WindowHighlightColor, String, "WindowHighlightColor")                                   \
  X(uiTheme, UiTheme, String, "QuilloraUITheme")                                                                  \
  X(settingsWindowStyle, SettingsWindowStyle, String, "QuilloraSettingsWindowStyle")                              \
  X(settingsWindowTabBarStyle, SettingsWindowTabBarStyle, String, "QuilloraSettingsWindowTabBarStyle")            \
  X(booleanControlStyle, BooleanControlStyle, String, "QuilloraBooleanControlStyle")                              \
  X(restoreLastSettingsTabOnOpen, RestoreLastSettingsTabOnOpen, Bool, "RestoreLastSettingsTabOnOpen")             \
  X(settingsMenuPresentation, SettingsMenuPresentation, String, "QuilloraSettingsMenuPresentation")
