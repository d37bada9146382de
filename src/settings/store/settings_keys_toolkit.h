#pragma once

// Floating toolkit, launchers, screen reader, toolkit magnifier and the 7-Zip location.
// X(property, Property, Kind, "UserDefaultsKey").
// toolkitMagnifierLensShape holds "circle", "square" or "rounded_rectangle";
// toolkitMagnifierOutlineColor "blue" or "orange".
#define QUILLORA_SETTINGS_TOOLKIT(X)                                                                              \
  X(showFloatingToolkit, ShowFloatingToolkit, Bool, "ShowFloatingToolkit")                                       \
  X(showMultiRegionSessionPanel, ShowMultiRegionSessionPanel, Bool, "ShowMultiRegionSessionPanel")                \
  X(floatingToolkitOpacity, FloatingToolkitOpacity, Double, "FloatingToolkitOpacity")                             \
  X(settingsWindowGlassyTabBarOpacity, SettingsWindowGlassyTabBarOpacity, Double,                                 \
    "SettingsWindowGlassyTabBarOpacity")                                                                          \
  X(cameraCoreAutoStartFromFloatingToolkit, CameraCoreAutoStartFromFloatingToolkit, Bool,                         \
    "CameraCoreAutoStartFromFloatingToolkit")                                                                     \
  X(quickSetupAutoOpenWindowRegionPicker, QuickSetupAutoOpenWindowRegionPicker, Bool,                             \
    "QuickSetupAutoOpenWindowRegionPicker")                                                                       \
  X(showFloatingToolkitAppearanceButton, ShowFloatingToolkitAppearanceButton, Bool,                               \
    "ShowFloatingToolkitAppearanceButton")                                                                        \
  X(showFloatingToolkitSaveLocationButton, ShowFloatingToolkitSaveLocationButton, Bool,                           \
    "ShowFloatingToolkitSaveLocationButton")                                                                      \
  X(showFloatingToolkitArchiverButton, ShowFloatingToolkitArchiverButton, Bool, "ShowFloatingToolkitArchiverButton") \
  X(showMagnifierInMenuBar, ShowMagnifierInMenuBar, Bool, "ShowMagnifierInMenuBar")                               \
  X(showMagnifierInFloatingToolkit, ShowMagnifierInFloatingToolkit, Bool, "ShowMagnifierInFloatingToolkit")       \
  X(showScreenReaderInFloatingToolkit, ShowScreenReaderInFloatingToolkit, Bool,                                   \
    "ShowScreenReaderInFloatingToolkit")                                                                          \
  X(screenReaderVoiceIdentifier, ScreenReaderVoiceIdentifier, String, "ScreenReaderVoiceIdentifier")              \
  X(screenReaderRateMultiplier, ScreenReaderRateMultiplier, Double, "ScreenReaderRateMultiplier")                 \
  X(showMediaStudioInMenuBar, ShowMediaStudioInMenuBar, Bool, "ShowMediaStudioInMenuBar")                         \
  X(showMediaStudioInFloatingToolkit, ShowMediaStudioInFloatingToolkit, Bool, "ShowMediaStudioInFloatingToolkit") \
  X(showSettingsPopoutLauncherInFloatingToolkit, ShowSettingsPopoutLauncherInFloatingToolkit, Bool,               \
    "ShowSettingsPopoutLauncherInFloatingToolkit")                                                                \
  X(hideSliceWindowWhenPoppingCardIn, HideSliceWindowWhenPoppingCardIn, Bool, "HideSliceWindowWhenPoppingCardIn") \
  X(askBeforePoppingParkedCardIn, AskBeforePoppingParkedCardIn, Bool, "AskBeforePoppingParkedCardIn")             \
  X(dontPopInParkedCardWhilePinned, DontPopInParkedCardWhilePinned, Bool, "DontPopInParkedCardWhilePinned")       \
  X(showSettingsWindowsManagerOnSettingsSections, ShowSettingsWindowsManagerOnSettingsSections, Bool,             \
    "ShowSettingsWindowsManagerOnSettingsSections")                                                               \
  X(showSettingsWindowsManagerInMenuBar, ShowSettingsWindowsManagerInMenuBar, Bool,                               \
    "ShowSettingsWindowsManagerInMenuBar")                                                                        \
  X(quilloraToolsLauncherEnabled, QuilloraToolsLauncherEnabled, Bool, "QuilloraToolsLauncherEnabled")             \
  X(showQuilloraToolsLauncherInMenuBar, ShowQuilloraToolsLauncherInMenuBar, Bool,                                 \
    "ShowQuilloraToolsLauncherInMenuBar")                                                                         \
  X(showQuilloraToolsLauncherInFloatingToolkit, ShowQuilloraToolsLauncherInFloatingToolkit, Bool,                 \
    "ShowQuilloraToolsLauncherInFloatingToolkit")                                                                 \
  X(sevenZipExecutableCustomPath, SevenZipExecutableCustomPath, String, "SevenZipExecutableCustomPath")           \
  X(floatingToolkitCollapsibleModeEnabled, FloatingToolkitCollapsibleModeEnabled, Bool,                           \
    "FloatingToolkitCollapsibleModeEnabled")                                                                      \
  X(floatingToolkitCollapsed, FloatingToolkitCollapsed, Bool, "FloatingToolkitCollapsed")                         \
  X(toolkitMagnifierIsEnabled, ToolkitMagnifierIsEnabled, Bool, "ToolkitMagnifierIsEnabled")                      \
  X(toolkitMagnifierZoomLevel, ToolkitMagnifierZoomLevel, Double, "ToolkitMagnifierZoomLevel")                    \
  X(toolkitMagnifierSize, ToolkitMagnifierSize, Double, "ToolkitMagnifierSize")                                   \
  X(toolkitMagnifierShowsBorder, ToolkitMagnifierShowsBorder, Bool, "ToolkitMagnifierShowsBorder")                \
  X(toolkitMagnifierLensShape, ToolkitMagnifierLensShape, String, "ToolkitMagnifierLensShape")                    \
  X(toolkitMagnifierOutlineColor, ToolkitMagnifierOutlineColor, String, "ToolkitMagnifierOutlineColor")           \
  X(toolkitMagnifierFocusModeEnabled, ToolkitMagnifierFocusModeEnabled, Bool, "ToolkitMagnifierFocusModeEnabled") \
  X(toolkitMagnifierDimIntensity, ToolkitMagnifierDimIntensity, Double, "ToolkitMagnifierDimIntensity")           \
  X(toolkitMagnifierFollowCursorEnabled, ToolkitMagnifierFollowCursorEnabled, Bool,                               \
    "ToolkitMagnifierFollowCursorEnabled")                                                                        \
  X(toolkitMagnifierFixedPositionX, ToolkitMagnifierFixedPositionX, Double, "ToolkitMagnifierFixedPositionX")     \
  X(toolkitMagnifierFixedPositionY, ToolkitMagnifierFixedPositionY, Double, "ToolkitMagnifierFixedPositionY")     \
  X(toolkitMagnifierEdgeSoftness, ToolkitMagnifierEdgeSoftness, Double, "ToolkitMagnifierEdgeSoftness")
