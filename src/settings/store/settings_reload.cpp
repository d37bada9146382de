// Taking up the values a preferences import wrote into the store while the application runs.
// Each preference is read with the same defaults, limits, closed lists and migrations as at
// launch (the setting's own loader, AppSettings::loadedValue) and assigned through its change
// handling, so that it is stored again and announced as a change made in the settings window.

#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/recording_camera_hold.h"
#include "settings/store/recording_output_directory_access.h"
#include "settings/store/app_settings.h"
#include "settings/store/setting_descriptor.h"
#include "settings/store/settings_reload.h"
#include "settings/store/web_capture_output_directory_access.h"

#include <QSet>
#include <QStringList>
#include <initializer_list>

namespace {

// Restores a guard flag of the settings object to the value it had, however the scope ends.
class FlagRestorer {
 public:
  FlagRestorer(bool& flag, bool raised) : m_flag(flag), m_previous(flag) { m_flag = raised; }
  ~FlagRestorer() { m_flag = m_previous; }
  FlagRestorer(const FlagRestorer&) = delete;
  FlagRestorer& operator=(const FlagRestorer&) = delete;

 private:
  bool& m_flag;
  bool m_previous;
};

void assignLoaded(AppSettings& settings, UserDefaults& store, SettingId id) {
  settings.setValue(id, settings.loadedValue(id, store));
}

void assignLoadedIfChanged(AppSettings& settings, UserDefaults& store, SettingId id) {
  const QVariant loaded = settings.loadedValue(id, store);
  if (loaded != settings.value(id)) settings.setValue(id, loaded);
}

// The styles are read only when the store holds text for them; any other name gives the first
// style (the loaders' closed lists).
void assignStyleWhenStored(AppSettings& settings, UserDefaults& store, SettingId id) {
  if (store.stringValue(AppSettings::keyOf(id))) assignLoaded(settings, store, id);
}

void assignStringSetWhenStored(AppSettings& settings, UserDefaults& store, SettingId id) {
  if (const auto list = store.stringArrayValue(AppSettings::keyOf(id))) settings.setValue(id, *list);
}

// Settings the reload reads in its fixed steps and groups; any other setting is read again only
// when the import wrote its key.
const QSet<SettingId>& settingsOfTheFixedSteps() {
  static const QSet<SettingId> ids = [] {
    QSet<SettingId> set{
        SettingId::screenshotFormat,
        SettingId::revealCaptureInFinder,
        SettingId::allowScreenshotsDuringRecording,
        SettingId::recordingQuality,
        SettingId::mobilityCoreRecordingQuality,
        SettingId::appCoreRecordingQuality,
        SettingId::lastMobilityCorePresetID,
        SettingId::lastAppCorePresetID,
        SettingId::recordingFormat,
        SettingId::recordingOutputDirectoryPath,
        SettingId::recordingPreferredDefaultOutputDirectoryPath,
        SettingId::webCaptureNetworkEnabled,
        SettingId::webRecordingNetworkEnabled,
        SettingId::showCursorInRecording,
        SettingId::displayMode,
        SettingId::uiTheme,
        SettingId::iconColor,
        SettingId::windowHighlightColor,
        SettingId::settingsWindowStyle,
        SettingId::settingsWindowTabBarStyle,
        SettingId::booleanControlStyle,
        SettingId::recordingEngine,
        SettingId::quitProtectionEnabled,
        SettingId::silentSettingsQuitProtectionEnabled,
        SettingId::silentSettingsQuitProtectionAllWindows,
        SettingId::silentSettingsQuitProtectionSelectedWindowIDs,
        SettingId::excludedAppsFromWindowCapture,
        SettingId::excludedAppsFromMobilityCoreRecording,
        SettingId::userRecognizedGameClients,
    };
    return set;
  }();
  return ids;
}

// Whether a camera is running is the camera's own state, not a preference a file may switch: an
// import neither starts nor stops one.
bool isLiveDeviceSwitch(SettingId id) {
  return id == SettingId::cameraEnabled || id == SettingId::appCoreCameraEnabled;
}

// The cameras chosen for each engine. One chosen while a recording runs or starts would change
// what the bubble shows while the recording films what it started with: an import leaves them as
// they are until the recording has ended, as the camera cards do.
bool isCameraChoice(SettingId id) {
  return id == SettingId::cameraCoreCameraID || id == SettingId::cameraCoreSecondaryCameraID ||
         id == SettingId::selectedCameraDeviceID || id == SettingId::appCoreCameraDeviceID;
}

bool isInGroups(SettingId id) {
  return interfacePreferenceSettings().contains(id) || capturePreferenceSettings().contains(id);
}

}  // namespace

const QList<SettingId>& interfacePreferenceSettings() {
  static const QList<SettingId> ids{
      SettingId::useWhiteMenuIcons,
      SettingId::redGreenColorblindModeEnabled,
      SettingId::blueYellowColorblindModeEnabled,
      SettingId::blueYellowColorPreference,
      SettingId::keepGreenAsGreenInBlueYellowMode,
      SettingId::changeRedToBlueInRedGreenMode,
      SettingId::webCaptureBrowserThemeID,
      SettingId::settingsMenuPresentation,
      SettingId::restoreLastSettingsTabOnOpen,
      SettingId::showFloatingToolkit,
      SettingId::showMultiRegionSessionPanel,
      SettingId::enableQuitProtectionOverlay,
      SettingId::quitProtectionOverlayDuration,
      SettingId::hideSliceWindowWhenPoppingCardIn,
      SettingId::askBeforePoppingParkedCardIn,
      SettingId::dontPopInParkedCardWhilePinned,
      SettingId::showInformationNotes,
      SettingId::recordingEngineGuideExpanded,
      SettingId::showMenuTooltips,
      SettingId::hideFromDock,
      SettingId::showMagnifierInMenuBar,
      SettingId::showMagnifierInFloatingToolkit,
      SettingId::showScreenReaderInFloatingToolkit,
      SettingId::screenReaderVoiceIdentifier,
      SettingId::screenReaderRateMultiplier,
      SettingId::showMediaStudioInMenuBar,
      SettingId::showMediaStudioInFloatingToolkit,
      SettingId::showSettingsPopoutLauncherInFloatingToolkit,
      SettingId::quilloraToolsLauncherEnabled,
      SettingId::showQuilloraToolsLauncherInMenuBar,
      SettingId::showQuilloraToolsLauncherInFloatingToolkit,
      SettingId::showFloatingToolkitAppearanceButton,
      SettingId::showFloatingToolkitSaveLocationButton,
      SettingId::showFloatingToolkitArchiverButton,
      SettingId::floatingToolkitOpacity,
      SettingId::settingsWindowGlassyTabBarOpacity,
      SettingId::cameraCoreAutoStartFromFloatingToolkit,
      SettingId::quickSetupAutoOpenWindowRegionPicker,
  };
  return ids;
}

const QList<SettingId>& capturePreferenceSettings() {
  static const QList<SettingId> ids{
      SettingId::appCoreAudioCaptureMode,
      SettingId::appCoreCaptureShape,
      SettingId::appCoreMicrophoneEnabled,
      SettingId::appCoreAudioOnlySourceSelection,
      SettingId::appCorePerAppAudioInputDeviceUID,
      SettingId::perAppAudioMicrophoneTagsPayload,
      SettingId::appCoreAudioCaptureEnabled,
      SettingId::recordMicrophone,
      SettingId::excludeWallpaperFromRecording,
      SettingId::excludeDockFromRecording,
      SettingId::excludeMenuBarFromRecording,
      SettingId::hideRecordingOverlay,
      SettingId::hideRecordingOverlayWindowAndRegion,
      SettingId::showOverlaySizeControls,
      SettingId::recordingOverlayWidth,
      SettingId::recordingOverlayHeight,
      SettingId::allAddedApps,
      SettingId::allAddedAppsForMobilityCoreRecording,
      SettingId::autoStartRecordingAfterDisplaySelection,
      SettingId::allDisplaysAudioDisplayID,
      SettingId::allDisplaysDuplicateAudioToAllFiles,
      SettingId::webCaptureOutputDirectoryPath,
      SettingId::webCapturePreferredDefaultOutputDirectoryPath,
      SettingId::saveInAppBrowserCapturesInFolder,
      SettingId::webCaptureHideStickyHeaders,
      SettingId::webCaptureFreezeMotionDuringCapture,
      SettingId::webCaptureRestoreLastSession,
      SettingId::webRecordingRestoreLastSession,
      SettingId::recordingTarget,
  };
  return ids;
}

void AppSettings::reloadFromUserDefaults(const QStringList& importedKeys) {
  UserDefaults& store = m_defaults;
  // The reload's own writes of the quality, cursor and display settings must not forget the
  // preset identifiers the import just stored: the whole reload applies settings as one group.
  const FlagRestorer presetGuard(isApplyingPreset, true);

  for (SettingId id : {SettingId::screenshotFormat, SettingId::revealCaptureInFinder,
                       SettingId::allowScreenshotsDuringRecording, SettingId::recordingQuality,
                       SettingId::mobilityCoreRecordingQuality, SettingId::appCoreRecordingQuality,
                       SettingId::lastMobilityCorePresetID, SettingId::lastAppCorePresetID, SettingId::recordingFormat,
                       SettingId::recordingOutputDirectoryPath, SettingId::recordingPreferredDefaultOutputDirectoryPath,
                       SettingId::webCaptureNetworkEnabled, SettingId::webRecordingNetworkEnabled,
                       SettingId::showCursorInRecording, SettingId::displayMode})
    assignLoaded(*this, store, id);

  // The targets last used with each engine are the engine rules' own: no change handling.
  const QString current = QStringLiteral("current");
  m_lastMobilityCoreRecordingTarget = store.stringOr(QStringLiteral("LastMobilityCoreRecordingTarget"), current);
  m_lastAppCoreRecordingTarget = store.stringOr(QStringLiteral("LastAppCoreRecordingTarget"), current);

  assignLoaded(*this, store, SettingId::uiTheme);
  assignLoaded(*this, store, SettingId::iconColor);
  assignLoaded(*this, store, SettingId::windowHighlightColor);
  reloadInterfacePreferences(store);
  assignStyleWhenStored(*this, store, SettingId::settingsWindowStyle);
  assignStyleWhenStored(*this, store, SettingId::settingsWindowTabBarStyle);
  assignStyleWhenStored(*this, store, SettingId::booleanControlStyle);
  assignLoaded(*this, store, SettingId::recordingEngine);
  reloadCapturePreferences(store);

  for (SettingId id : {SettingId::quitProtectionEnabled, SettingId::silentSettingsQuitProtectionEnabled,
                       SettingId::silentSettingsQuitProtectionAllWindows,
                       SettingId::silentSettingsQuitProtectionSelectedWindowIDs})
    assignLoaded(*this, store, id);
  assignStringSetWhenStored(*this, store, SettingId::excludedAppsFromWindowCapture);
  assignStringSetWhenStored(*this, store, SettingId::excludedAppsFromMobilityCoreRecording);
  assignLoaded(*this, store, SettingId::userRecognizedGameClients);

  // Every other setting whose key the import wrote (camera, toolkit, window sizes, ...) takes the
  // imported value now; left alone, its old in-memory value would be stored over it by the next
  // change of that setting.
  const QSet<QString> imported(importedKeys.cbegin(), importedKeys.cend());
  bool cameraRefused = false;
  for (int i = 0; i < int(SettingId::count); ++i) {
    const SettingId id = SettingId(i);
    if (settingsOfTheFixedSteps().contains(id) || isInGroups(id) || isLiveDeviceSwitch(id)) continue;
    if (!imported.contains(keyOf(id))) continue;
    if (isCameraChoice(id) && RecordingCameraHold::isHeld() && loadedValue(id, store) != value(id)) {
      // The store keeps the camera in use, which the import had written over.
      persist(settingDescriptors()[id]);
      cameraRefused = true;
      continue;
    }
    assignLoaded(*this, store, id);
  }
  if (cameraRefused) {
    store.synchronize();
    RecordingCameraHold::sayRefused();
  }

  emit objectWillChange();
}

void AppSettings::reloadInterfacePreferences(UserDefaults& store) {
  for (SettingId id : interfacePreferenceSettings()) {
    assignLoaded(*this, store, id);
    // White menu icons never go with a colour-vision mode.
    if (id == SettingId::changeRedToBlueInRedGreenMode &&
        (redGreenColorblindModeEnabled() || blueYellowColorblindModeEnabled()))
      setUseWhiteMenuIcons(false);
  }
}

void AppSettings::reloadCapturePreferences(UserDefaults& store) {
  const FlagRestorer presetGuard(isApplyingPreset, true);
  for (SettingId id : capturePreferenceSettings())
    if (id != SettingId::recordingTarget) assignLoadedIfChanged(*this, store, id);

  // The stored target itself: the engine's remembered targets are not consulted here, the
  // correction below fits it to the engine and display mode.
  QString target = store.stringOr(keyOf(SettingId::recordingTarget), QStringLiteral("current"));
  if (target.isEmpty()) target = QStringLiteral("current");
  if (target != recordingTarget()) setRecordingTarget(target);
  // Refused (a recording runs or starts): the store keeps the target in use, which the import
  // had written over.
  if (target != recordingTarget()) persist(settingDescriptors()[SettingId::recordingTarget]);

  adjustRecordingTargetAfterInit();
  if (auto* recordingFolders = RecordingOutputDirectoryAccess::installed()) recordingFolders->reloadBookmarks(store);
  if (auto* webCaptureFolders = WebCaptureOutputDirectoryAccess::installed()) webCaptureFolders->reloadBookmarks(store);
}
