#include "settings/ui/cards/settings_popout_card_id.h"

#include "support/backend/support_admin_session.h"

#include "recording/manager/recording_target_catalog.h"
#include "settings/store/app_settings.h"
#include "settings/store/settings_keys_displays.h"
#include "tools/toolkit_host_capability.h"
#include "ui/theme/quillora_ui_theme.h"

namespace {

struct CardRow {
  SettingsPopoutCardID id;
  const char* raw;
  const char* title;  // UTF-8
};

// In case order. Titles are shown to the user, so they use this desktop's words.
const CardRow kCardRows[] = {
    {SettingsPopoutCardID::fileFormat, "fileFormat", "File Format"},
    {SettingsPopoutCardID::applicationExclusions, "applicationExclusions", "Application Exclusions"},
    {SettingsPopoutCardID::displaySetup, "displaySetup", "Display Setup"},
    {SettingsPopoutCardID::cameraCapture, "cameraCapture", "Camera Capture"},
    {SettingsPopoutCardID::cameraCoreCameraSelection, "cameraCoreCameraSelection", "CameraCore Camera Selection"},
    {SettingsPopoutCardID::recordingExclusions, "recordingExclusions", "Recording Exclusions"},
    {SettingsPopoutCardID::engineAndQuality, "engineAndQuality", "Engine & Quality"},
    {SettingsPopoutCardID::recordingTarget, "recordingTarget", "Recording Target"},
    {SettingsPopoutCardID::recordingsAndScreenshots, "recordingsAndScreenshots", "Save Locations"},
    {SettingsPopoutCardID::recentCaptures, "recentCaptures", "Recent Captures"},
    {SettingsPopoutCardID::webCaptureSettings, "webCaptureSettings", "Web Capture Settings"},
    {SettingsPopoutCardID::screenshotShortcuts, "screenshotShortcuts", "Screenshot Shortcuts"},
    {SettingsPopoutCardID::multiDisplayCaptureHotkeys, "multiDisplayCaptureHotkeys", "Multi-Display Capture"},
    {SettingsPopoutCardID::recordingHotkeys, "recordingHotkeys", "Recording Shortcuts"},
    {SettingsPopoutCardID::cameraHotkeys, "cameraHotkeys", "Camera Shortcuts"},
    {SettingsPopoutCardID::generalHotkeys, "generalHotkeys", "General Shortcuts"},
    {SettingsPopoutCardID::magnifierHotkeys, "magnifierHotkeys", "Magnifier Shortcuts"},
    {SettingsPopoutCardID::interfaceTheme, "interfaceTheme", "Interface Theme"},
    {SettingsPopoutCardID::inAppBrowserTheme, "inAppBrowserTheme", "In-app Browser Theme"},
    {SettingsPopoutCardID::colorVision, "colorVision", "Color Vision"},
    {SettingsPopoutCardID::menuBarIcon, "menuBarIcon", "Tray Icon"},
    {SettingsPopoutCardID::windowHighlight, "windowHighlight", "Window Highlight"},
    {SettingsPopoutCardID::appBehaviorAndNotifications, "appBehaviorAndNotifications", "General"},
    {SettingsPopoutCardID::quitProtection, "quitProtection", "Quit Protection"},
    {SettingsPopoutCardID::removeQuillora, "removeQuillora", "Remove Quillora"},
    {SettingsPopoutCardID::toolMagnifier, "toolMagnifier", "Magnifier"},
    {SettingsPopoutCardID::toolMediaStudio, "toolMediaStudio", "Media Studio"},
    {SettingsPopoutCardID::toolTextToSpeech, "toolTextToSpeech", "Text to Speech"},
    {SettingsPopoutCardID::supportApplication, "supportApplication", "Application"},
    {SettingsPopoutCardID::supportUpdates, "supportUpdates", "Updates"},
    {SettingsPopoutCardID::supportGetHelp, "supportGetHelp", "Get Help"},
    {SettingsPopoutCardID::supportDiagnostics, "supportDiagnostics", "Diagnostics"},
    {SettingsPopoutCardID::supportPreferences, "supportPreferences", "Preferences"},
    {SettingsPopoutCardID::supportFactoryDefaults, "supportFactoryDefaults", "Factory Defaults"},
    {SettingsPopoutCardID::supportLegal, "supportLegal", "Legal & Policies"},
    {SettingsPopoutCardID::supportOpenSourceLicenses, "supportOpenSourceLicenses", "Open Source & Licenses"},
};

bool isScreenEngineWithScreen(const AppSettings& settings) {
  const QString engine = settings.recordingEngine();
  return (engine == QLatin1String("sc") || engine == QLatin1String("appcore")) && !isAppCoreAudioOnlyCapture(settings);
}

}  // namespace

namespace SettingsPopoutCardIDs {

const QList<SettingsPopoutCardID>& allCases() {
  static const QList<SettingsPopoutCardID> cases = [] {
    QList<SettingsPopoutCardID> list;
    for (const CardRow& row : kCardRows) list << row.id;
    return list;
  }();
  return cases;
}

QString rawValue(SettingsPopoutCardID id) { return QString::fromLatin1(kCardRows[int(id)].raw); }

std::optional<SettingsPopoutCardID> fromRawValue(const QString& raw) {
  for (const CardRow& row : kCardRows)
    if (raw == QLatin1String(row.raw)) return row.id;
  return std::nullopt;
}

QString title(SettingsPopoutCardID id) {
  // An administrator's help card is the door to the Admin window.
  if (id == SettingsPopoutCardID::supportGetHelp && SupportAdminSession::cachedIsAccountAdmin()) return QStringLiteral("Admin");
  return QString::fromUtf8(kCardRows[int(id)].title);
}

bool isEligibleForPopout(SettingsPopoutCardID id, const AppSettings& settings) {
  using C = SettingsPopoutCardID;
  switch (id) {
    case C::cameraCoreCameraSelection:
    case C::toolMagnifier:
    case C::toolMediaStudio:
    case C::toolTextToSpeech:
      return false;
    case C::displaySetup:
      return settings.recordingEngine() != QLatin1String("cameracore");
    case C::cameraCapture:
    case C::cameraHotkeys:
      return !RecordingTargetCatalog::isSelectionTarget(settings.recordingTarget()) &&
             isScreenEngineWithScreen(settings);
    case C::recordingExclusions:
    case C::recordingTarget:
      return isScreenEngineWithScreen(settings);
    case C::webCaptureSettings:
      return settings.webCaptureNetworkEnabled();
    case C::multiDisplayCaptureHotkeys:
      return settings.displayMode() != QLatin1String("single");
    case C::recordingHotkeys:
      return settings.isScreenRecordingEnabled();
    case C::magnifierHotkeys:
      return ToolkitHostCapabilities::isSupported(ToolkitHostCapability::magnifierHostUI);
    case C::inAppBrowserTheme:
      return settings.webCaptureNetworkEnabled() || settings.webRecordingNetworkEnabled();
    case C::colorVision:
      return QuilloraUIThemes::supportsColorblindMode(settings.uiThemeCase());
    case C::menuBarIcon:
    case C::windowHighlight:
      return settings.uiThemeCase() != QuilloraUITheme::essential;
    case C::supportLegal:
    case C::supportOpenSourceLicenses:
      // They give way to the administrator's card for a signed-in administrator.
      return !SupportAdminSession::cachedIsAccountAdmin();
    default:
      return true;
  }
}

QList<SettingsPopoutCardID> eligibleCards(const AppSettings& settings) {
  QList<SettingsPopoutCardID> cards;
  for (SettingsPopoutCardID id : allCases())
    if (isEligibleForPopout(id, settings)) cards << id;
  return cards;
}

QList<SettingsPopoutCardSection> sections(const AppSettings& settings) {
  using C = SettingsPopoutCardID;
  const QList<std::pair<const char*, QList<C>>> groups{
      {"Screenshots", {C::fileFormat, C::applicationExclusions}},
      {"Recording",
       {C::displaySetup, C::cameraCapture, C::cameraCoreCameraSelection, C::recordingExclusions, C::engineAndQuality,
        C::recordingTarget}},
      {"Save Location", {C::recordingsAndScreenshots, C::recentCaptures}},
      {"Keyboard Shortcuts",
       {C::screenshotShortcuts, C::multiDisplayCaptureHotkeys, C::recordingHotkeys, C::cameraHotkeys,
        C::generalHotkeys, C::magnifierHotkeys}},
      {"Appearance", {C::interfaceTheme, C::inAppBrowserTheme, C::colorVision, C::menuBarIcon, C::windowHighlight}},
      {"App Behavior", {C::webCaptureSettings, C::appBehaviorAndNotifications, C::quitProtection}},
      {"Support",
       {C::supportApplication, C::supportUpdates, C::supportGetHelp, C::supportDiagnostics, C::supportPreferences,
        C::supportFactoryDefaults, C::supportLegal, C::supportOpenSourceLicenses, C::removeQuillora}},
  };
  QList<SettingsPopoutCardSection> result;
  for (const auto& [label, members] : groups) {
    SettingsPopoutCardSection section{QString::fromLatin1(label), {}};
    for (C card : members)
      if (isEligibleForPopout(card, settings)) section.cards << card;
    if (!section.cards.isEmpty()) result << section;
  }
  return result;
}

}  // namespace SettingsPopoutCardIDs
