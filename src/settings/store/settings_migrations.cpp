#include "settings/store/settings_migrations.h"

#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/recording_presets_store.h"
#include "settings/store/setting_descriptor.h"
#include "settings/store/setting_lookup.h"
#include "settings/store/app_behavior_sections.h"

namespace {

const QString kMediaStudioPlacementFlag = QStringLiteral("MediaStudioPlacementKeysMigrated_v1");
const QString kInAppToolsMenuBarFlag = QStringLiteral("InAppToolsMenuBarOffByDefaultMigrated_v1");
const QString kRetiredWebCaptureFlag = QStringLiteral("RetiredWebCaptureSettingsKeysRemoved_v1");
const QString kOverlayFlipFlag = QStringLiteral("CameraCoreOverlayFlipHorizontalDefaultOffApplied");
const QString kFloatingToolkitFlag = QStringLiteral("FloatingToolkitOffByDefaultMigrated_v1");
const QString kSettingsWindowsManagerFlag = QStringLiteral("ShowSettingsWindowsManagerDefaultOnMigrated");

const QString kStudioMenuBar = QStringLiteral("ShowMediaStudioInMenuBar");
const QString kStudioToolkit = QStringLiteral("ShowMediaStudioInFloatingToolkit");
const QString kCompressorMenuBar = QStringLiteral("ShowMediaCompressorInMenuBar");
const QString kCompressorToolkit = QStringLiteral("ShowMediaCompressorInFloatingToolkit");
const QString kConverterMenuBar = QStringLiteral("ShowAudioConverterInMenuBar");
const QString kConverterToolkit = QStringLiteral("ShowAudioConverterInFloatingToolkit");

bool flagIsSet(const UserDefaults& defaults, const QString& flag) { return defaults.boolOr(flag, false); }

// --- Load rules of settings whose stored form changed over time ---

// Settings that are always on: the stored value is not read and true is written back.
QVariant forceTrue(UserDefaults& defaults, const QString& key) {
  defaults.set(key, true);
  return true;
}

// The three older per-kind switches decide a missing key once; the result replaces them.
QVariant loadShowInformationNotes(AppSettings&, UserDefaults& defaults) {
  const QString key = QStringLiteral("ShowInformationNotes");
  if (defaults.hasStoredValue(key)) return defaults.boolOr(key, true);
  const QStringList older{QStringLiteral("ShowScreenshotNotes"), QStringLiteral("ShowRecordingNotes"),
                          QStringLiteral("ShowHotkeyNotes")};
  bool show = true;
  for (const QString& oldKey : older) show = show && defaults.boolOr(oldKey, true);
  defaults.set(key, show);
  for (const QString& oldKey : older) defaults.remove(oldKey);
  return show;
}

// The single colour-blind switch of older releases meant the red-green mode.
QVariant loadRedGreenColorblindMode(AppSettings&, UserDefaults& defaults) {
  const QString older = QStringLiteral("ColorblindModeEnabled");
  const QString key = QStringLiteral("RedGreenColorblindModeEnabled");
  if (defaults.boolOr(older, false)) {
    defaults.remove(older);
    defaults.set(key, true);
    return true;
  }
  return defaults.boolOr(key, false);
}

// Hidden for new installations; an existing installation that never chose keeps it shown.
QVariant loadShowFloatingToolkit(AppSettings&, UserDefaults& defaults) {
  const QString key = QStringLiteral("ShowFloatingToolkit");
  if (defaults.hasStoredValue(key)) return defaults.boolOr(key, false);
  if (flagIsSet(defaults, kFloatingToolkitFlag)) return false;
  defaults.set(kFloatingToolkitFlag, true);
  const bool existingInstallation = defaults.hasStoredValue(QStringLiteral("FloatingToolkitOpacity")) ||
                                    defaults.hasStoredValue(QStringLiteral("FloatingToolkitOriginX")) ||
                                    defaults.hasStoredValue(QStringLiteral("LastMobilityCorePresetID")) ||
                                    !defaults.stringOr(QStringLiteral("RecordingOutputDirectoryPath"), {}).isEmpty();
  if (!existingInstallation) return false;
  defaults.set(key, true);
  return true;
}

QVariant loadMagnifierLensShape(AppSettings&, UserDefaults& defaults) {
  return normalizedMagnifierLensShape(defaults.stringOr(QStringLiteral("ToolkitMagnifierLensShape"), {}));
}

QVariant loadAllAddedApps(AppSettings&, UserDefaults& defaults) {
  if (auto apps = defaults.stringArrayValue(QStringLiteral("AllAddedApps"))) return *apps;
  return defaults.stringArrayValue(QStringLiteral("ExcludedAppsFromWindowCapture")).value_or(QStringList());
}

// A non-empty list under the shared key of older releases becomes the MobilityCore list.
QStringList takeOverSharedList(UserDefaults& defaults, const QString& olderKey, const QString& key,
                               const QString& listDescription) {
  const QStringList older = defaults.stringArrayValue(olderKey).value_or(QStringList());
  if (older.isEmpty()) return defaults.stringArrayValue(key).value_or(QStringList());
  QStringList apps = older;
  apps.removeDuplicates();
  defaults.set(key, apps);
  qlog(QStringLiteral("🔄 AppSettings: Migrated ") + QString::number(apps.size()) + QStringLiteral(" apps from shared ") +
       listDescription + QStringLiteral(" to MobilityCore-specific list"));
  defaults.remove(olderKey);
  return apps;
}

QVariant loadExcludedAppsFromMobilityCoreRecording(AppSettings&, UserDefaults& defaults) {
  return takeOverSharedList(defaults, QStringLiteral("ExcludedAppsFromRecording"),
                            QStringLiteral("ExcludedAppsFromMobilityCoreRecording"), QStringLiteral("exclusion list"));
}

QVariant loadAllAddedAppsForMobilityCoreRecording(AppSettings&, UserDefaults& defaults) {
  return takeOverSharedList(defaults, QStringLiteral("AllAddedAppsForRecording"),
                            QStringLiteral("AllAddedAppsForMobilityCoreRecording"), QStringLiteral("allAddedApps list"));
}

// Audio-only recordings always start from the microphone; a stored wider choice is rewritten.
QVariant loadAudioOnlySourceSelection(AppSettings&, UserDefaults& defaults) {
  const QString key = QStringLiteral("Quillora.AppCore.AudioOnly.SourceSelection");
  const QString stored = defaults.stringOr(key, {});
  if (stored == QLatin1String("applicationAudio") || stored == QLatin1String("both"))
    defaults.set(key, QStringLiteral("microphone"));
  return QStringLiteral("microphone");
}

struct LoadRule {
  const char* name;
  SettingDescriptor::Loader loader;
};

const LoadRule kLoadRules[] = {
    {"cameraMirrorEnabled", [](AppSettings&, UserDefaults& d) { return forceTrue(d, QStringLiteral("CameraMirrorEnabled")); }},
    {"cameraCoreAudioEnabled",
     [](AppSettings&, UserDefaults& d) { return forceTrue(d, QStringLiteral("CameraCoreAudioEnabled")); }},
    {"cameraCoreMirrorEnabled",
     [](AppSettings&, UserDefaults& d) { return forceTrue(d, QStringLiteral("CameraCoreMirrorEnabled")); }},
    {"cameraCoreOverlayEnabled",
     [](AppSettings&, UserDefaults& d) { return forceTrue(d, QStringLiteral("CameraCoreOverlayEnabled")); }},
    {"cameraCoreOverlayAutoOrient",
     [](AppSettings&, UserDefaults& d) { return forceTrue(d, QStringLiteral("CameraCoreOverlayAutoOrient")); }},
    {"showInformationNotes", &loadShowInformationNotes},
    {"redGreenColorblindModeEnabled", &loadRedGreenColorblindMode},
    {"showFloatingToolkit", &loadShowFloatingToolkit},
    {"toolkitMagnifierLensShape", &loadMagnifierLensShape},
    {"toolkitMagnifierFollowCursorEnabled",
     [](AppSettings&, UserDefaults& d) { return forceTrue(d, QStringLiteral("ToolkitMagnifierFollowCursorEnabled")); }},
    {"allAddedApps", &loadAllAddedApps},
    {"excludedAppsFromMobilityCoreRecording", &loadExcludedAppsFromMobilityCoreRecording},
    {"allAddedAppsForMobilityCoreRecording", &loadAllAddedAppsForMobilityCoreRecording},
    {"appCoreAudioOnlySourceSelection", &loadAudioOnlySourceSelection},
};

void runSectionCollapseMigrations(AppSettings& s) { AppBehaviorSectionCollapseState::runMigrations(s.defaults()); }

}  // namespace

void migrateMediaStudioPlacementKeys(UserDefaults& defaults) {
  if (flagIsSet(defaults, kMediaStudioPlacementFlag)) return;
  if (!defaults.hasStoredValue(kStudioMenuBar))
    defaults.set(kStudioMenuBar, defaults.boolOr(kCompressorMenuBar, false) || defaults.boolOr(kConverterMenuBar, false));
  if (!defaults.hasStoredValue(kStudioToolkit))
    defaults.set(kStudioToolkit, defaults.boolOr(kCompressorToolkit, true) || defaults.boolOr(kConverterToolkit, true));
  defaults.set(kMediaStudioPlacementFlag, true);
}

void migrateExtensionHostedShortcutKeys(UserDefaults& defaults) {
  const QString key = QStringLiteral("ShowExtensionHostedShortcutsAndControls");
  if (!defaults.hasStoredValue(key)) return;
  if (defaults.boolValue(key) == std::optional<bool>(false)) {
    const QStringList hidden{QStringLiteral("ShowVideoConverterInMenuBar"),
                             QStringLiteral("ShowVideoConverterInFloatingToolkit"),
                             kStudioMenuBar,
                             kStudioToolkit,
                             kConverterMenuBar,
                             kConverterToolkit,
                             kCompressorMenuBar,
                             kCompressorToolkit,
                             QStringLiteral("ShowMagnifierInMenuBar"),
                             QStringLiteral("ShowMagnifierInFloatingToolkit"),
                             QStringLiteral("ShowScreenReaderInFloatingToolkit")};
    for (const QString& k : hidden) defaults.set(k, false);
  }
  defaults.remove(key);
}

void migrateInAppToolsMenuBarDefault(UserDefaults& defaults) {
  if (flagIsSet(defaults, kInAppToolsMenuBarFlag)) return;
  for (const QString& k : {kStudioMenuBar, kCompressorMenuBar, kConverterMenuBar}) defaults.set(k, false);
  defaults.set(kInAppToolsMenuBarFlag, true);
}

void removeRetiredWebCaptureKeys(UserDefaults& defaults) {
  if (flagIsSet(defaults, kRetiredWebCaptureFlag)) return;
  for (const char* k : {"WebCapturePatientCaptureEnabled", "HideInAppBrowserChatAndCookieOverlays",
                        "WebCaptureAdBlockerEnabled", "WebCaptureAutoCaptureAfterOpen"})
    defaults.remove(QString::fromLatin1(k));
  defaults.set(kRetiredWebCaptureFlag, true);
}

void migrateSettingsWindowsManagerDefault(AppSettings& settings) {
  UserDefaults& defaults = settings.defaults();
  if (defaults.hasStoredValue(kSettingsWindowsManagerFlag)) return;
  writeSettingOrKey(settings, QStringLiteral("showSettingsWindowsManagerOnSettingsSections"),
                    QStringLiteral("ShowSettingsWindowsManagerOnSettingsSections"), true);
  defaults.set(kSettingsWindowsManagerFlag, true);
}

const QStringList& retiredSettingsKeys() {
  static const QStringList keys{
      QStringLiteral("WindowSelectionMethod"),
      QStringLiteral("InstantSheetTransitionsEnabled"),
      // Window and application tagging, the diagnostics menu and parked cards in the menu bar.
      QStringLiteral("AppTags"), QStringLiteral("WindowInstanceTags"), QStringLiteral("DiagnosticsMenuEnabled"),
      QStringLiteral("ShowParkedSettingsCardsInMenuBar"), QStringLiteral("EnableApplicationTagging"),
      QStringLiteral("ShowWindowTags"), QStringLiteral("WindowTaggingUIHiddenMigrated"),
      QStringLiteral("WindowInstanceTagsMigrated"), QStringLiteral("AppEmojis"), QStringLiteral("EnableWindowTagging"),
      QStringLiteral("IncludeWindowTagsInCaptures"), QStringLiteral("WindowTagSlots"), QStringLiteral("CustomAppNames"),
      QStringLiteral("EnabledCustomTags"),
      // Toolkit edge docking and self-capture switches.
      QStringLiteral("FloatingToolkitAccessMode"), QStringLiteral("FloatingToolkitEdgePlacement"),
      QStringLiteral("FloatingToolkitEdgeDockBottomX"), QStringLiteral("FloatingToolkitEdgeDockSideY"),
      QStringLiteral("QuilloraEdgeDockSeparatePeekPanel"), QStringLiteral("QuilloraEdgeDockProfileLogging"),
      QStringLiteral("ShowScreenReaderInMenuBar"), QStringLiteral("AllowScreenshotSelfCapture"),
      QStringLiteral("AllowRecordingSelfCapture")};
  return keys;
}

void removeRetiredSettingsKeys(UserDefaults& defaults) {
  for (const QString& key : retiredSettingsKeys()) defaults.remove(key);
}

void syncLegacyMediaToolKeys(AppSettings& settings) {
  const bool menuBar = boolSettingOr(settings, QStringLiteral("showMediaStudioInMenuBar"), kStudioMenuBar, false);
  const bool toolkit = boolSettingOr(settings, QStringLiteral("showMediaStudioInFloatingToolkit"), kStudioToolkit, true);
  UserDefaults& defaults = settings.defaults();
  defaults.set(kCompressorMenuBar, menuBar);
  defaults.set(kConverterMenuBar, menuBar);
  defaults.set(kCompressorToolkit, toolkit);
  defaults.set(kConverterToolkit, toolkit);
}

QString normalizedMagnifierLensShape(const QString& stored) {
  const QString lower = stored.toLower();
  if (lower == QLatin1String("square")) return lower;
  if (lower == QLatin1String("rounded_rectangle") || lower == QLatin1String("roundedrectangle"))
    return QStringLiteral("rounded_rectangle");
  return QStringLiteral("circle");
}

const QStringList& migrationFlagKeys() {
  static const QStringList flags{kMediaStudioPlacementFlag, kInAppToolsMenuBarFlag, kRetiredWebCaptureFlag,
                                 kOverlayFlipFlag,          kFloatingToolkitFlag,   kSettingsWindowsManagerFlag};
  return flags;
}

void describeLoadingSettings(SettingDescriptorTable& t) {
  t.addLoadStep(LoadStage::beforeReads, 0, &runSectionCollapseMigrations);
  t.addLoadStep(LoadStage::beforeReads, 10, [](AppSettings& s) { migrateMediaStudioPlacementKeys(s.defaults()); });
  t.addLoadStep(LoadStage::beforeReads, 20, [](AppSettings& s) { migrateExtensionHostedShortcutKeys(s.defaults()); });
  t.addLoadStep(LoadStage::beforeReads, 30, [](AppSettings& s) { migrateInAppToolsMenuBarDefault(s.defaults()); });
  t.addLoadStep(LoadStage::beforeReads, 40, [](AppSettings& s) { removeRetiredWebCaptureKeys(s.defaults()); });
  // Nothing reads the retired keys, so removing them right after the reads is the same as
  // removing each at its place among them.
  t.addLoadStep(LoadStage::afterReads, 0, [](AppSettings& s) { removeRetiredSettingsKeys(s.defaults()); });
  t.addLoadStep(LoadStage::afterReads, LoadOrder::presetSelectionCleanup, &removeCustomRecordingPresets);
  bool mirrorsRegistered = false;
  for (const auto& step : t.loadSteps())
    mirrorsRegistered = mirrorsRegistered || (step.stage == LoadStage::afterReads && step.order == LoadOrder::legacyKeyMirrors);
  if (!mirrorsRegistered) t.addLoadStep(LoadStage::afterReads, LoadOrder::legacyKeyMirrors, &syncLegacyMediaToolKeys);
  t.addLoadStep(LoadStage::afterCreation, 0, &migrateSettingsWindowsManagerDefault);

  // A group that describes its own load rule for one of these settings keeps it.
  for (const LoadRule& rule : kLoadRules) {
    const QString name = QString::fromLatin1(rule.name);
    for (int i = 0; i < int(SettingId::count); ++i) {
      SettingDescriptor& d = t[SettingId(i)];
      if (d.name == name && !d.loader) d.loadWith(rule.loader);
    }
  }
}
