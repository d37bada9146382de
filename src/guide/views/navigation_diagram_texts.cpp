#include "guide/views/navigation_diagram_texts.h"

#include "settings/store/app_settings.h"
#include "ui/theme/quillora_ui_theme.h"

namespace NavigationDiagramTexts {

namespace {

QString openSettingsDetail(const ShortcutText& shortcut) {
  return QStringLiteral("Choose Settings, or press ") + shortcut(QStringLiteral("show_settings")) +
         QStringLiteral(", if you assigned the Open Settings shortcut.");
}

FeatureNavigationDiagramStep trayStep() {
  return {QStringLiteral("menuBar"), 1, QStringLiteral("menubar.rectangle"), QStringLiteral("System Tray"),
          QStringLiteral("Click the Quillora icon in the system tray.")};
}

}  // namespace

QList<FeatureNavigationDiagramStep> appBehaviorSteps(const ShortcutText& shortcut) {
  return {trayStep(),
          {QStringLiteral("settings"), 2, QStringLiteral("gearshape"), QStringLiteral("Settings"), openSettingsDetail(shortcut)},
          {QStringLiteral("appBehaviorTab"), 3, QStringLiteral("bell.fill"), QStringLiteral("App Behavior tab"),
           QStringLiteral("Select the App Behavior tab. Most behavior toggles live in the General card (Quillora Tools, "
                          "In-App Browser); Quit Protection is in the card below it.")}};
}

QList<FeatureNavigationRelatedGuide> appBehaviorRelatedGuides() {
  return {{GuideWindowID::featureNavAppearance, QStringLiteral("Appearance settings")},
          {GuideWindowID::settingsWindowStyle, QStringLiteral("Settings Window & Menu")},
          {GuideWindowID::quitProtection, QStringLiteral("Quit Protection")}};
}

bool appearanceBrowserOn(const AppSettings& settings) {
  return settings.webCaptureNetworkEnabled() || settings.webRecordingNetworkEnabled();
}

bool appearanceColorVisionOffered(const AppSettings& settings) {
  return QuilloraUIThemes::supportsColorblindMode(settings.uiThemeCase());
}

bool appearanceNotEssential(const AppSettings& settings) { return settings.uiThemeCase() != QuilloraUITheme::essential; }

QStringList appearanceTabAreas(const AppSettings& settings) {
  QStringList areas{QStringLiteral("interface theme"), QStringLiteral("boolean controls")};
  if (appearanceBrowserOn(settings)) areas << QStringLiteral("in-app browser theme");
  if (appearanceColorVisionOffered(settings)) areas << QStringLiteral("color vision");
  if (appearanceNotEssential(settings)) areas << QStringLiteral("tray icon") << QStringLiteral("window highlight");
  areas << QStringLiteral("settings window");
  return areas;
}

QString appearanceTabDetail(const AppSettings& settings) {
  return QStringLiteral("Select the Appearance tab for ") + appearanceTabAreas(settings).join(QStringLiteral(", ")) +
         QLatin1Char('.');
}

QList<FeatureNavigationDiagramStep> appearanceSteps(const AppSettings& settings, const ShortcutText& shortcut) {
  return {trayStep(),
          {QStringLiteral("settings"), 2, QStringLiteral("gearshape"), QStringLiteral("Settings"), openSettingsDetail(shortcut)},
          {QStringLiteral("appearanceTab"), 3, QStringLiteral("paintpalette.fill"), QStringLiteral("Appearance tab"),
           appearanceTabDetail(settings)}};
}

QList<FeatureNavigationDiagramStep> buriedToolsSteps(const ShortcutText& shortcut) {
  return {{QStringLiteral("menuBar"), 1, QStringLiteral("menubar.rectangle"), QStringLiteral("Open Settings"),
           QStringLiteral("Click the Quillora icon in the system tray, then choose Settings—or press the Open Settings "
                          "keyboard shortcut (") +
               shortcut(QStringLiteral("show_settings")) + QStringLiteral(").")},
          {QStringLiteral("appBehaviorTab"), 2, QStringLiteral("bell.fill"), QStringLiteral("App Behavior tab"),
           QStringLiteral("Select the App Behavior tab. Built-in tool placement toggles and on-screen toolkit options "
                          "live in this tab.")},
          {QStringLiteral("toolSection"), 3, QStringLiteral("shippingbox"), QStringLiteral("Expand Quillora Tools"),
           QStringLiteral("Open the Quillora Tools collapsible section. Tool placement lives here—not in separate "
                          "per-tool dropdowns.")},
          {QStringLiteral("placementToggles"), 4, QStringLiteral("macwindow.on.rectangle"),
           QStringLiteral("Choose Show in and toolkit toggles"),
           QStringLiteral("Show in is Hidden, System Tray, Toolkit, or System Tray and Toolkit. Magnifier on the toolkit "
                          "and Text to Speech on the toolkit sit on the same section. Magnifier Controls… tunes the "
                          "lens.")}};
}

QList<FeatureNavigationRelatedGuide> buriedToolsRelatedGuides() {
  return {{GuideWindowID::toolkitComponents, QStringLiteral("Toolkit components")},
          {GuideWindowID::settingsWindowStyle, QStringLiteral("On-Screen Toolkit")}};
}

QList<FeatureNavigationDiagramStep> settingsSectionsSteps(const ShortcutText& shortcut) {
  const QString settingsKey = shortcut(QStringLiteral("show_settings"));
  const QString hubKey = shortcut(QStringLiteral("show_settings_popout_launcher"));
  return {{QStringLiteral("configureMenu"), 1, QStringLiteral("menubar.rectangle"),
           QStringLiteral("Configure menu and toolkit (optional)"),
           QStringLiteral("Appearance → Interface Theme → Settings Window & Menu… → Settings in the system tray: choose "
                          "the tray menu layout (Settings only, Settings Sections only, Both, or Neither). Toggle Show "
                          "Settings picker on toolbar in Appearance → Settings Window & Menu… → On-Screen Toolkit. ") +
               settingsKey + QStringLiteral(" and ") + hubKey + QStringLiteral(" work even in Neither mode.")},
          {QStringLiteral("openHub"), 2, QStringLiteral("list.bullet.rectangle"), QStringLiteral("Open Settings Sections"),
           QStringLiteral("Tray menu Settings Sections…, floating toolkit button, ") + hubKey +
               QStringLiteral(" keyboard shortcut, or Appearance → Interface Theme → Settings Window & Menu… → Opening "
                              "the Settings window → Open Settings Sections…")},
          {QStringLiteral("pickCategory"), 3, QStringLiteral("rectangle.split.3x1"),
           QStringLiteral("Pick Full Settings or Settings Slices"),
           QStringLiteral("Full Settings opens a tab in the main window. Settings Slices lists individual cards grouped "
                          "by area. Support slices include Application, Get Help, Diagnostics, Factory defaults, "
                          "Security, Legal & Policies, Open Source & Licenses, and Remove Quillora last. Explore "
                          "Features and Privacy & Credits open from Support → Application.")},
          {QStringLiteral("openSlice"), 4, QStringLiteral("macwindow.badge.plus"), QStringLiteral("Open a slice window"),
           QStringLiteral("Click a card row to open it alone in a resizable, pin-able window. Drag edges to resize; use "
                          "the pin control in the title bar.")}};
}

QList<FeatureNavigationRelatedGuide> settingsSectionsRelatedGuides() {
  return {{GuideWindowID::featureNavAppBehavior, QStringLiteral("Finding App Behavior")},
          {GuideWindowID::featureNavBuriedTools, QStringLiteral("Enabling built-in tools")}};
}

QList<RecordingMapButton> recordingMapButtons(const AppSettings& settings) {
  QList<RecordingMapButton> buttons;
  const QString engine = settings.recordingEngine();
  if (engine == QLatin1String("sc") || engine == QLatin1String("appcore")) buttons << RecordingMapButton::quickSetup;
  buttons << RecordingMapButton::engineComparison << RecordingMapButton::displayQuality;
  if (settings.isAllDisplaysRecordingMode()) buttons << RecordingMapButton::allDisplaysAudio;
  return buttons;
}

QString recordingMapButtonLabel(RecordingMapButton button) {
  switch (button) {
    case RecordingMapButton::quickSetup: return QStringLiteral("Quick Setup");
    case RecordingMapButton::engineComparison: return QStringLiteral("Engine Comparison");
    case RecordingMapButton::displayQuality: return QStringLiteral("Display & Quality");
    case RecordingMapButton::allDisplaysAudio: return QStringLiteral("All Displays Audio");
  }
  return {};
}

QString recordingTargetPanelText(bool webRecordingNetworkEnabled) {
  const QString targets = webRecordingNetworkEnabled
                              ? QStringLiteral("Pick Main, Focus Display, Active, All Displays, Window, Multiple Windows, "
                                               "Region, Multiple Regions, or Web Recording.")
                              : QStringLiteral("Pick Main, Focus Display, Active, All Displays, Window, Multiple Windows, "
                                               "Region, or Multiple Regions.");
  return targets + QStringLiteral(" Microphone, cursor, and all-displays audio routing live here for MobilityCore; "
                                  "AppCore offers Main, Focus Display, and Window (with Per-App Audio).");
}

}  // namespace NavigationDiagramTexts
