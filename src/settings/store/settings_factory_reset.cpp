#include "settings/store/settings_factory_reset.h"

#include "settings/store/menu_bar_icon_colour.h"
#include "settings/store/window_picker_side_panel.h"
#include "settings/store/capture_run_history_reset.h"
#include "settings/store/hotkey_table_reset.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/recording_activity.h"
#include "settings/store/recording_presets_store.h"
#include "settings/store/setting_descriptor.h"
#include "settings/store/setting_lookup.h"
#include "settings/store/unpublished_settings.h"
#include "settings/store/app_behavior_sections.h"
#include "settings/store/app_update_preferences.h"
#include "settings/store/support_account_reset.h"

#include <vector>

#if __has_include("settings/store/appearance_settings.h")
#include "settings/store/appearance_settings.h"
#define QUILLORA_HAS_APPEARANCE_SETTINGS 1
#endif

namespace {

// The theme's colour-vision restriction, part of the appearance group when it is in this build.
void enforceColorVisionRestrictionIfAvailable(AppSettings& settings) {
#ifdef QUILLORA_HAS_APPEARANCE_SETTINGS
  AppearanceSettings::enforceColorVisionRestriction(settings);
#else
  (void)settings;
#endif
}

// One step of the reset's fixed order.
struct ResetStep {
  enum class Kind {
    set,         // ordinary write of `value` (invalid: absent)
    setIfOther,  // the same, only when the current value differs
    fresh,       // ordinary write of what a first launch loads (hardware, screen and catalogue defaults)
    removeKey,   // `name` is a user-defaults key
    call,
  };
  Kind kind;
  const char* name = nullptr;
  QVariant value;
  void (*run)(AppSettings&) = nullptr;
};

ResetStep set(const char* name, const QVariant& value) { return {ResetStep::Kind::set, name, value}; }
ResetStep absent(const char* name) { return {ResetStep::Kind::set, name, QVariant()}; }
ResetStep setIfOther(const char* name, const QVariant& value) { return {ResetStep::Kind::setIfOther, name, value}; }
ResetStep fresh(const char* name) { return {ResetStep::Kind::fresh, name, {}}; }
ResetStep removeKey(const char* key) { return {ResetStep::Kind::removeKey, key, {}}; }
ResetStep call(void (*run)(AppSettings&)) { return {ResetStep::Kind::call, nullptr, {}, run}; }

QString str(const char* text) { return QString::fromLatin1(text); }

void storeRememberedTargets(AppSettings& s) {
  // Only the keys: the in-memory targets are the engine rules' own.
  s.defaults().set(QStringLiteral("LastMobilityCoreRecordingTarget"), QStringLiteral("current"));
  s.defaults().set(QStringLiteral("LastAppCoreRecordingTarget"), QStringLiteral("current"));
}

void resetEngine(AppSettings& s) {
  if (s.recordingEngine() == QLatin1String("sc"))
    s.defaults().set(QStringLiteral("RecordingEngine"), QStringLiteral("sc"));
  else
    s.setRecordingEngine(QStringLiteral("sc"));
}

const std::vector<ResetStep>& resetSteps() {
  static const std::vector<ResetStep> steps{
      // Switches whose hooks start clean-ups or theme changes run only when they are on.
      setIfOther("webCaptureNetworkEnabled", false),
      setIfOther("webRecordingNetworkEnabled", false),
      setIfOther("uiTheme", str("modern")),
      setIfOther("redGreenColorblindModeEnabled", false),
      setIfOther("blueYellowColorblindModeEnabled", false),
      // Capture and recording.
      set("isScreenRecordingEnabled", true),
      set("screenshotFormat", str("PNG")),
      set("revealCaptureInFinder", true),
      set("allowScreenshotsDuringRecording", true),
      set("recordingQuality", str("Medium")),
      set("mobilityCoreRecordingQuality", str("Medium")),
      set("appCoreRecordingQuality", str("Medium")),
      absent("lastMobilityCorePresetID"),
      absent("lastAppCorePresetID"),
      set("recordingFormat", str("mov_h264")),
      absent("recordingOutputDirectoryPath"),
      absent("recordingPreferredDefaultOutputDirectoryPath"),
      absent("webCaptureOutputDirectoryPath"),
      absent("webCapturePreferredDefaultOutputDirectoryPath"),
      // Web.
      set("saveInAppBrowserCapturesInFolder", true),
      set("webCaptureHideStickyHeaders", true),
      set("webCaptureFreezeMotionDuringCapture", true),
      set("webCaptureBrowserThemeID", str("coralReef")),
      set("webCaptureRestoreLastSession", false),
      call([](AppSettings& s) { setWebCaptureAutomaticCaptureEnabled(s, false); }),
      set("webRecordingRestoreLastSession", false),
      set("showCursorInRecording", true),
      set("displayMode", str("single")),
      call(&storeRememberedTargets),
      call(&resetEngine),
      // Target and recording window.
      set("recordingTarget", str("current")),
      set("showCameraCoreCard", false),
      set("recordMicrophone", true),
      set("recordingOverlayWidth", 320.0),
      set("recordingOverlayHeight", 220.0),
      // Camera overlay.
      set("cameraEnabled", false),
      set("cameraPiPEnabled", false),
      set("cameraPreviewEnabled", true),
      set("cameraMirrorEnabled", true),
      set("cameraResolution", str("720p")),
      set("cameraFPS", str("30")),
      set("cameraCornerRadius", 12.0),
      set("cameraPiPNormalizedX", 0.95),
      set("cameraPiPNormalizedY", 0.05),
      set("cameraOpacity", 1.0),
      set("selectedCameraDeviceID", QString()),
      set("cameraSnapToSafeMargins", true),
      set("cameraSnapThreshold", 12.0),
      set("cameraSafeMargin", 16.0),
      set("cameraPositionPreset", str("bottomRight")),
      // The key table's spelling, the one a first launch loads and the size lookup expects.
      set("cameraSizePreset", str("medium")),
      set("cameraCustomWidth", 320.0),
      set("cameraCustomHeight", 180.0),
      // CameraCore.
      fresh("cameraCoreCodec"),
      set("cameraCoreAudioEnabled", true),
      absent("cameraCoreCameraID"),
      absent("cameraCoreSecondaryCameraID"),
      set("cameraCoreCaptureMode", str("single")),
      absent("cameraCoreMicrophoneID"),
      set("cameraCoreMirrorEnabled", true),
      set("cameraCoreFilterID", str("none")),
      set("cameraCoreOverlayEnabled", true),
      // CameraCore overlay and loupe.
      fresh("cameraCoreOverlayDocuments"),
      set("cameraCoreOverlayAutoOrient", true),
      set("cameraCoreDocumentSidePanelEnabled", false),
      set("cameraCoreVideoLoupeEnabled", false),
      set("cameraCoreVideoLoupeZoom", 2.0),
      set("cameraCoreVideoLoupeSizePercent", 0.28),
      set("cameraCoreVideoLoupeCenterX", 0.5),
      set("cameraCoreVideoLoupeCenterY", 0.5),
      set("cameraCoreWindowPinned", false),
      set("cameraCoreSecondaryWindowPinned", false),
      set("cameraCoreWarmUpOverride", str("Automatic")),
      set("cameraCoreAutoRecovery", true),
      set("cameraCoreRecoveryGracePeriod", 5.0),
      set("cameraCoreSaveOnDisconnect", true),
      // Displays.
      set("autoStartRecordingAfterDisplaySelection", false),
      absent("allDisplaysAudioDisplayID"),
      set("allDisplaysDuplicateAudioToAllFiles", false),
      // Quit protection and interface.
      set("enableQuitProtectionOverlay", true),
      set("quitProtectionOverlayDuration", 5.0),
      set("showInformationNotes", true),
      set("recordingEngineGuideExpanded", true),
      set("showMenuTooltips", true),
      set("showOverlaySizeControls", false),
      set("settingsWindowWidth", 899.0),
      set("settingsWindowHeight", 751.0),
      set("hideFromDock", true),
      set("quitProtectionEnabled", true),
      set("silentSettingsQuitProtectionEnabled", false),
      set("silentSettingsQuitProtectionAllWindows", true),
      set("silentSettingsQuitProtectionSelectedWindowIDs", QStringList()),
      call([](AppSettings& s) { setHidePoppedOutSettingsSlicesFromCaptures(s, false); }),
      // Colour vision and settings windows.
      set("useWhiteMenuIcons", false),
      set("blueYellowColorPreference", str("purple")),
      set("keepGreenAsGreenInBlueYellowMode", false),
      set("changeRedToBlueInRedGreenMode", false),
      set("hideRecordingOverlay", false),
      set("hideRecordingOverlayWindowAndRegion", false),
      set("settingsWindowStyle", str("standard")),
      set("settingsWindowTabBarStyle", str("standard")),
      set("booleanControlStyle", str("switchTrack")),
      set("restoreLastSettingsTabOnOpen", false),
      removeKey("DiagnosticsMenuEnabled"),
      set("settingsMenuPresentation", str("fullSettingsOnly")),
      // Floating toolkit.
      set("showFloatingToolkit", false),
      set("floatingToolkitOpacity", 1.0),
      set("settingsWindowGlassyTabBarOpacity", 1.0),
      set("cameraCoreAutoStartFromFloatingToolkit", false),
      set("quickSetupAutoOpenWindowRegionPicker", false),
      set("showFloatingToolkitAppearanceButton", true),
      set("showFloatingToolkitSaveLocationButton", true),
      set("showFloatingToolkitArchiverButton", true),
      set("showMultiRegionSessionPanel", true),
      set("showMagnifierInMenuBar", false),
      set("showMagnifierInFloatingToolkit", true),
      set("showScreenReaderInFloatingToolkit", true),
      // Screen reader.
      fresh("screenReaderVoiceIdentifier"),
      set("screenReaderRateMultiplier", 1.0),
      // Launchers and parked cards.
      set("showMediaStudioInMenuBar", false),
      set("showMediaStudioInFloatingToolkit", true),
      set("showSettingsPopoutLauncherInFloatingToolkit", false),
      set("hideSliceWindowWhenPoppingCardIn", false),
      set("askBeforePoppingParkedCardIn", true),
      set("dontPopInParkedCardWhilePinned", false),
      removeKey("ShowParkedSettingsCardsInMenuBar"),
      set("showSettingsWindowsManagerOnSettingsSections", true),
      set("showSettingsWindowsManagerInMenuBar", false),
      set("quilloraToolsLauncherEnabled", false),
      set("showQuilloraToolsLauncherInMenuBar", false),
      set("showQuilloraToolsLauncherInFloatingToolkit", false),
      // Magnifier.
      set("toolkitMagnifierIsEnabled", false),
      set("toolkitMagnifierZoomLevel", 2.5),
      set("toolkitMagnifierSize", 224.0),
      set("toolkitMagnifierShowsBorder", true),
      set("toolkitMagnifierLensShape", str("circle")),
      set("toolkitMagnifierOutlineColor", str("orange")),
      set("toolkitMagnifierFocusModeEnabled", false),
      set("toolkitMagnifierDimIntensity", 0.45),
      set("toolkitMagnifierFollowCursorEnabled", true),
      fresh("toolkitMagnifierFixedPositionX"),
      fresh("toolkitMagnifierFixedPositionY"),
      set("toolkitMagnifierEdgeSoftness", 0.0),
      // Tools.
      set("sevenZipExecutableCustomPath", QString()),
      set("floatingToolkitCollapsibleModeEnabled", false),
      set("floatingToolkitCollapsed", false),
      // Game clients and exclusions.
      fresh("userRecognizedGameClients"),
      set("excludedAppsFromWindowCapture", QStringList()),
      set("allAddedApps", QStringList()),
      set("excludedAppsFromMobilityCoreRecording", QStringList()),
      set("allAddedAppsForMobilityCoreRecording", QStringList()),
      set("excludeWallpaperFromRecording", false),
      set("excludeDockFromRecording", false),
      set("excludeMenuBarFromRecording", false),
      // AppCore.
      set("appCoreAudioCaptureEnabled", true),
      set("appCoreAudioCaptureMode", str("fullSystemAudio")),
      set("appCoreCaptureShape", str("screen")),
      set("appCoreMicrophoneEnabled", false),
      set("appCoreAudioOnlySourceSelection", str("microphone")),
      set("appCorePerAppAudioInputDeviceUID", QString()),
      fresh("perAppAudioMicrophoneTagsPayload"),
      set("appCoreCameraEnabled", false),
      set("appCoreCameraDeviceID", QString()),
      set("appCoreCameraPreviewEnabled", true),
      // The accent colours a first launch loads: read from an empty domain.
      fresh("iconColor"),
      fresh("windowHighlightColor"),
  };
  return steps;
}

void runStep(AppSettings& settings, const ResetStep& step, UserDefaults& emptyDomain) {
  switch (step.kind) {
    case ResetStep::Kind::call:
      step.run(settings);
      return;
    case ResetStep::Kind::removeKey:
      settings.defaults().remove(QString::fromLatin1(step.name));
      return;
    default:
      break;
  }
  const std::optional<SettingId> id = declaredSetting(QString::fromLatin1(step.name));
  if (!id) return;
  switch (step.kind) {
    case ResetStep::Kind::set:
      settings.setValue(*id, step.value);
      break;
    case ResetStep::Kind::setIfOther: {
      bool ok = false;
      const QVariant target = coerceSettingValue(AppSettings::kindOf(*id), step.value, &ok);
      if (ok && settings.value(*id) != target) settings.setValue(*id, target);
      break;
    }
    case ResetStep::Kind::fresh:
      settings.setValue(*id, settings.loadedValue(*id, emptyDomain));
      break;
    default:
      break;
  }
}

// The update checker stores a schedule or channel only when it changes; without the checker in
// the process the stored choices are put back to the defaults it would load.
void resetUpdatePreferences(UserDefaults& defaults) {
  if (auto* updates = AppUpdatePreferences::installed()) {
    updates->setSchedule(QStringLiteral("daily"));
    updates->setChannel(QStringLiteral("stable"));
    return;
  }
  const QString scheduleKey = QStringLiteral("AppUpdateSchedule");
  const QString channelKey = QStringLiteral("AppUpdateChannel");
  if (defaults.hasStoredValue(scheduleKey) && defaults.stringOr(scheduleKey, {}) != QLatin1String("daily"))
    defaults.set(scheduleKey, QStringLiteral("daily"));
  if (defaults.hasStoredValue(channelKey) && defaults.stringOr(channelKey, {}) != QLatin1String("stable"))
    defaults.set(channelKey, QStringLiteral("stable"));
}

void resetSupportAccount() {
  SupportAccountReset* support = SupportAccountReset::installed();
  if (!support) return;
  if (!support->currentAccessToken().isEmpty()) {
    support->signOut(true);
    return;
  }
  support->wipeSupportWebsiteData([support] { support->resetSupportWindowsAfterSignOut(true); });
}

}  // namespace

std::unique_ptr<UserDefaults> makeEmptyScratchDefaults() {
  std::unique_ptr<UserDefaults> scratch = UserDefaults::makeScratch();
  scratch->removePersistentDomain();
  return scratch;
}

bool applyFactoryDefaults(AppSettings& settings) {
  if (const RecordingActivity* activity = RecordingActivity::installed(); activity && !activity->canChangeEngine()) {
    qlog(QStringLiteral("🚫 AppSettings: Factory reset blocked — active engine or CameraCore window"));
    return false;
  }
  settings.isApplyingPreset = true;

  const std::unique_ptr<UserDefaults> emptyDomain = makeEmptyScratchDefaults();
  for (const ResetStep& step : resetSteps()) runStep(settings, step, *emptyDomain);

  if (auto* menuBar = MenuBarIconColour::installed()) menuBar->applyCustomIconColor(QColor::fromRgbF(1.0f, 0.98f, 0.98f, 1.0f));
  if (auto* hotkeys = HotkeyTableReset::installed()) hotkeys->restoreDefaultHotkeys();
  resetUpdatePreferences(settings.defaults());
  removeCustomRecordingPresets(settings);
  settings.adjustRecordingTargetAfterInit();
  enforceColorVisionRestrictionIfAvailable(settings);
  AppBehaviorSectionCollapseState::resetToDefaults(settings.defaults());
  auto* sidePanel = WindowPickerSidePanel::installed();
  if (!sidePanel || !sidePanel->resetSelectionSidePanelOfOpenPicker())
    settings.defaults().remove(QStringLiteral("QuilloraWindowManagerSelectionSidePanelCollapsed"));
  settings.post(QStringLiteral("AppSettingsChanged"));
  settings.post(QStringLiteral("RecordingConfigChanged"));
  if (auto* history = CaptureRunHistoryReset::installed()) {
    history->removeAllRuns();
    history->resetLiveTranscript();
  }
  resetSupportAccount();

  qlog(QStringLiteral("✅ AppSettings: Factory defaults applied (MobilityCore, network off)"));
  settings.isApplyingPreset = false;
  return true;
}

QStringList undeclaredFactoryResetSettings() {
  QStringList missing;
  for (const ResetStep& step : resetSteps()) {
    const bool namesSetting = step.kind != ResetStep::Kind::call && step.kind != ResetStep::Kind::removeKey;
    if (namesSetting && !declaredSetting(QString::fromLatin1(step.name))) missing << QString::fromLatin1(step.name);
  }
  return missing;
}
