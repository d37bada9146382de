#include "settings_window/cards/settings_popout_card_id.h"

#include "support/backend/support_admin_session.h"

#include "recording/manager/recording_target_catalog.h"
#include "settings/store/app_settings.h"
#include "settings/store/settings_keys_displays.h"
#include "ui/windows/toolkit_host_capability.h"
#include "ui/theme/quillora_ui_theme.h"
#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/system_colors.h"
#include "settings/store/unpublished_settings.h"

#include <QHash>
#include <QSize>
#include <iterator>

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

// The rest of each card's catalogue entry, in case order. Sizes are device-independent pixels
// (width, height); tints are system colour names. Texts say things the way this desktop does.
struct CardCatalogueRow {
  const char* raw;
  const char* subtitle;  // UTF-8
  const char* symbol;
  const char* tint;
  SettingsTab tab;
  QSize minimum;
  QSize standard;
  QSize maximum;
};

const CardCatalogueRow kCardCatalogue[] = {
    {"fileFormat", "Screenshot file format and format details", "doc.fill", "blue", SettingsTab::screenshots, {480, 240}, {520, 240}, {700, 500}},
    {"applicationExclusions", "Apps excluded from window capture", "minus.circle.fill", "orange", SettingsTab::screenshots, {520, 360}, {560, 480}, {900, 800}},
    {"displaySetup", "Display mode and multi-display setup", "display.trianglebadge.exclamationmark", "orange", SettingsTab::recording, {520, 280}, {560, 320}, {800, 600}},
    {"cameraCapture", "Camera device, size, preview, and picture-in-picture", "video.fill", "green", SettingsTab::recording, {540, 360}, {580, 480}, {900, 720}},
    {"cameraCoreCameraSelection", "Choose CameraCore camera(s) — one in Single mode, or Camera 1 and optional Camera 2 in Multi", "video.fill", "purple", SettingsTab::recording, {560, 400}, {620, 520}, {900, 720}},
    {"recordingExclusions", "Apps excluded from screen recording", "minus.circle.fill", "blue", SettingsTab::recording, {520, 360}, {560, 480}, {900, 800}},
    {"engineAndQuality", "Recording engine, quality, and start behavior", "cpu", "red", SettingsTab::recording, {560, 400}, {600, 520}, {900, 900}},
    {"recordingTarget", "What to record — display, window, or region + microphone", "display.2", "green", SettingsTab::recording, {580, 440}, {620, 560}, {950, 900}},
    {"recordingsAndScreenshots", "Folders for recordings, screenshots, and web captures, plus Show in File Manager after save", "film.stack", "blue", SettingsTab::saveLocation, {520, 440}, {560, 560}, {800, 720}},
    {"recentCaptures", "Screenshots, recordings, and web captures — convert, rename, and preview", "clock.arrow.circlepath", "purple", SettingsTab::saveLocation, {560, 400}, {620, 560}, {950, 900}},
    {"webCaptureSettings", "Automatic capture and session restore for Web Capture", "globe", "teal", SettingsTab::notifications, {480, 240}, {520, 280}, {680, 480}},
    {"screenshotShortcuts", "Shortcuts for selection, full screen, window, and display capture", "camera.fill", "blue", SettingsTab::hotkeys, {480, 320}, {560, 420}, {720, 600}},
    {"multiDisplayCaptureHotkeys", "Capture all connected displays simultaneously", "display.2", "orange", SettingsTab::hotkeys, {480, 200}, {520, 240}, {680, 400}},
    {"recordingHotkeys", "Start and stop screen or CameraCore recording", "record.circle.fill", "red", SettingsTab::hotkeys, {480, 180}, {520, 220}, {680, 360}},
    {"cameraHotkeys", "Toggle camera picture-in-picture", "camera.fill", "green", SettingsTab::hotkeys, {480, 160}, {520, 200}, {680, 320}},
    {"generalHotkeys", "Settings, toolkit, archiver, and other global shortcuts", "gearshape.fill", "indigo", SettingsTab::hotkeys, {480, 280}, {560, 360}, {800, 560}},
    {"magnifierHotkeys", "Toggle, controls, zoom, focus, and freeze shortcuts for Magnifier", "magnifyingglass.circle", "blue", SettingsTab::hotkeys, {480, 320}, {560, 420}, {720, 600}},
    {"interfaceTheme", "Interface theme and settings window frame style", "rectangle.and.pencil.and.ellipsis", "blue", SettingsTab::appearance, {580, 300}, {580, 520}, {900, 900}},
    {"inAppBrowserTheme", "Chrome and home screen for Web Capture and the Recording Browser", "photo.on.rectangle.angled", "teal", SettingsTab::appearance, {480, 260}, {520, 320}, {720, 480}},
    {"colorVision", "Red–green and blue–yellow color vision modes", "figure.wave.circle", "purple", SettingsTab::appearance, {480, 260}, {560, 320}, {720, 520}},
    {"menuBarIcon", "Tray icon color", "camera.fill", "orange", SettingsTab::appearance, {480, 280}, {520, 340}, {680, 480}},
    {"windowHighlight", "Window border highlight color for screenshot capture", "viewfinder", "blue", SettingsTab::appearance, {480, 300}, {520, 360}, {680, 500}},
    {"appBehaviorAndNotifications", "Quillora Tools and in-app browser network access", "bell.fill", "orange", SettingsTab::notifications, {560, 400}, {640, 560}, {900, 900}},
    {"quitProtection", "Block quit during active recordings and CameraCore sessions", "lock.shield.fill", "indigo", SettingsTab::notifications, {480, 320}, {560, 420}, {720, 600}},
    {"removeQuillora", "Uninstall Quillora and remove its data from this computer", "trash", "red", SettingsTab::support, {480, 200}, {520, 240}, {680, 360}},
    {"toolMagnifier", "System tray and toolkit visibility for Magnifier", "magnifyingglass.circle", "blue", SettingsTab::notifications, {480, 320}, {520, 380}, {680, 400}},
    {"toolMediaStudio", "Batch and Archive in Media Studio", "film.stack", "mint", SettingsTab::notifications, {520, 480}, {560, 620}, {720, 780}},
    {"toolTextToSpeech", "Floating toolkit visibility for Text to Speech", "speaker.wave.2.circle", "green", SettingsTab::notifications, {480, 200}, {520, 240}, {680, 360}},
    {"supportApplication", "Version, privacy, credits, and the feature guide", "sparkles", "green", SettingsTab::support, {480, 300}, {560, 380}, {720, 560}},
    {"supportUpdates", "Channel, automatic checks, and Check for Updates", "arrow.down.circle", "green", SettingsTab::support, {480, 360}, {560, 420}, {720, 560}},
    {"supportGetHelp", "Knowledge Base, Contact Us, and ticket status", "questionmark.circle.fill", "blue", SettingsTab::support, {480, 400}, {560, 520}, {720, 780}},
    {"supportDiagnostics", "Live capture-run transcript for support tickets", "stethoscope", "indigo", SettingsTab::support, {480, 220}, {520, 280}, {680, 420}},
    {"supportPreferences", "Export and restore Quillora preferences", "arrow.up.arrow.down", "indigo", SettingsTab::support, {480, 240}, {520, 320}, {680, 480}},
    {"supportFactoryDefaults", "Restore preferences; signs out a signed-in account on this computer", "arrow.counterclockwise", "yellow", SettingsTab::support, {480, 240}, {520, 320}, {680, 480}},
    {"supportLegal", "Privacy Policy and Terms of Service", "doc.text.fill", "teal", SettingsTab::support, {480, 280}, {520, 360}, {680, 520}},
    {"supportOpenSourceLicenses", "Third-party licenses and attribution", "doc.text.fill", "teal", SettingsTab::support, {480, 200}, {520, 260}, {680, 400}},
};

static_assert(std::size(kCardCatalogue) == std::size(kCardRows), "one catalogue entry per card");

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

QString subtitle(SettingsPopoutCardID id) {
  if (id == SettingsPopoutCardID::supportGetHelp && SupportAdminSession::cachedIsAccountAdmin())
    return QStringLiteral("Open the Admin window.");
  return QString::fromUtf8(kCardCatalogue[int(id)].subtitle);
}

QString symbolName(SettingsPopoutCardID id) {
  if (id == SettingsPopoutCardID::supportGetHelp && SupportAdminSession::cachedIsAccountAdmin())
    return QStringLiteral("lock.shield.fill");
  return QString::fromLatin1(kCardCatalogue[int(id)].symbol);
}

QString tintName(SettingsPopoutCardID id) { return QString::fromLatin1(kCardCatalogue[int(id)].tint); }

QColor tint(SettingsPopoutCardID id) {
  static const QHash<QString, QColor (*)()> named{
      {QStringLiteral("blue"), &SystemColors::blue},     {QStringLiteral("orange"), &SystemColors::orange},
      {QStringLiteral("green"), &SystemColors::green},   {QStringLiteral("purple"), &SystemColors::purple},
      {QStringLiteral("red"), &SystemColors::red},       {QStringLiteral("teal"), &SystemColors::teal},
      {QStringLiteral("indigo"), &SystemColors::indigo}, {QStringLiteral("mint"), &SystemColors::mint},
      {QStringLiteral("yellow"), &SystemColors::yellow},
  };
  const auto colour = named.value(tintName(id));
  return colorblindAdjustedColor(colour ? colour() : SystemColors::blue());
}

SettingsTab settingsTab(SettingsPopoutCardID id) { return kCardCatalogue[int(id)].tab; }
QSize minimumWindowSize(SettingsPopoutCardID id) { return kCardCatalogue[int(id)].minimum; }
QSize defaultWindowSize(SettingsPopoutCardID id) { return kCardCatalogue[int(id)].standard; }
QSize maximumWindowSize(SettingsPopoutCardID id) { return kCardCatalogue[int(id)].maximum; }

bool isEligibleForPopout(SettingsPopoutCardID id, const AppSettings& settings) {
  using C = SettingsPopoutCardID;
  switch (id) {
    case C::cameraCoreCameraSelection:
      // The CameraCore cameras are chosen here on Linux: there is no system camera menu to defer to.
      return settings.recordingEngine() == QLatin1String("cameracore");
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
