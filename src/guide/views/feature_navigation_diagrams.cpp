#include "guide/views/feature_navigation_diagrams.h"

#include "guide_windows/layout/views/feature_guide_anchor.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"

#include <QBoxLayout>

using namespace FeatureNavigationDiagramParts;
using NavigationDiagramTexts::ShortcutText;

namespace navigation_diagrams_detail {

QWidget* stack(const QList<QWidget*>& widgets, int spacing, const QMargins& margins = {}) {
  auto* holder = new QWidget;
  auto* layout = GuideViewParts::column(holder, spacing, margins);
  for (QWidget* widget : widgets) layout->addWidget(widget);
  return holder;
}

bool offers(const std::function<bool(ToolkitHostCapability)>& supported, ToolkitHostCapability capability) {
  return supported ? supported(capability) : ToolkitHostCapabilities::isSupported(capability);
}

QWidget* anchored(QWidget* widget, const QString& anchorId) {
  FeatureGuideAnchor::mark(widget, anchorId);
  return widget;
}

}  // namespace navigation_diagrams_detail

using namespace navigation_diagrams_detail;

// App Behavior ------------------------------------------------------------------------------

FeatureNavigationAppBehaviorDiagram::FeatureNavigationAppBehaviorDiagram(AppSettings& settings, HotkeyManager* hotkeys,
                                                                         const QColor& accent, CapabilityQuery supported,
                                                                         QWidget* parent)
    : FeatureNavigationDiagramHost(QStringLiteral("Finding App Behavior Settings"), InformationalGuideFrame::compact,
                                   settings, hotkeys, {}, parent),
      m_accent(accent),
      m_supported(std::move(supported)) {
  setObjectName(QStringLiteral("featureNavAppBehavior"));
  rebuildNow();
}

QWidget* FeatureNavigationAppBehaviorDiagram::buildBody() {
  QList<QWidget*> tools;
  if (offers(m_supported, ToolkitHostCapability::magnifierHostUI))
    tools << diagramEntry(QStringLiteral("Magnifier"),
                          QStringLiteral("Magnifier is not a separate tray menu item—open it from Quillora Tools. "
                                         "Magnifier on the toolkit and Magnifier Controls… are on App Behavior → General "
                                         "→ Quillora Tools."),
                          QStringLiteral("magnifier"));
  if (offers(m_supported, ToolkitHostCapability::screenReaderHostUI))
    tools << diagramEntry(QStringLiteral("Text to Speech"),
                          QStringLiteral("Show or hide the floating-toolkit Text to Speech menu (Open Text to Speech, "
                                         "Speak Selection)."),
                          QStringLiteral("textToSpeech"));
  tools << diagramEntry(QStringLiteral("Media Studio"),
                        QStringLiteral("Not a separate tray menu item—open from Quillora Tools. Batch and Archive are "
                                       "modes inside that window."),
                        QStringLiteral("mediaStudio"));
  QWidget* indented = stack(tools, 8, QMargins(16, 0, 0, 0));
  indented->setObjectName(QStringLiteral("featureNavigationToolEntries"));

  QWidget* general = panel(
      QStringLiteral("General"), QStringLiteral("bell.fill"), m_accent,
      {diagramEntry(QStringLiteral("Quillora Tools"),
                    QStringLiteral("Open the Quillora Tools hub, Show in, and the toolkit toggles."),
                    QStringLiteral("quilloraTools")),
       indented,
       diagramEntry(QStringLiteral("In-App Browser Internet Access"),
                    QStringLiteral("Web Capture and Web Recording network access toggles, Web Capture settings… (when "
                                   "Web Capture network access is on), plus browser window and Recording Browser "
                                   "guides."),
                    QStringLiteral("inAppBrowserInternetAccess"))});
  QWidget* quit = anchored(
      panel(QStringLiteral("Quit Protection card"), QStringLiteral("lock.shield.fill"),
            GuideViewParts::adjusted(SystemColors::indigo()),
            {paragraph(QStringLiteral("Scroll to the bottom of the App Behavior tab for the dedicated Quit Protection "
                                      "card. Enable or disable quit blocking, view live status, and open About Quit "
                                      "Protection for details."))}),
      QStringLiteral("quitProtection"));
  return stack({panel(QStringLiteral("How to get there"), QStringLiteral("map"), m_accent,
                      {stepsColumn(NavigationDiagramTexts::appBehaviorSteps(shortcutText()), m_accent)}),
                general, quit, relatedGuidesRow(NavigationDiagramTexts::appBehaviorRelatedGuides())},
               24);
}

// Appearance --------------------------------------------------------------------------------

FeatureNavigationAppearanceDiagram::FeatureNavigationAppearanceDiagram(AppSettings& settings, HotkeyManager* hotkeys,
                                                                       const QColor& accent, QWidget* parent)
    : FeatureNavigationDiagramHost(QStringLiteral("Appearance Settings Guide"), InformationalGuideFrame::compact,
                                   settings, hotkeys,
                                   {SettingId::webCaptureNetworkEnabled, SettingId::webRecordingNetworkEnabled,
                                    SettingId::uiTheme},
                                   parent),
      m_accent(accent) {
  setObjectName(QStringLiteral("featureNavAppearance"));
  rebuildNow();
}

QWidget* FeatureNavigationAppearanceDiagram::buildBody() {
  const AppSettings& s = settings();
  QList<QWidget*> cards;
  cards << diagramEntry(QStringLiteral("Interface Theme"),
                        QStringLiteral("Default, Classic, Folio, Terrace, Performance, Essential, or High Contrast — "
                                       "applies across Quillora windows immediately. Don't open the slice window on "
                                       "pop-in is in Settings Window & Menu… → Parked card pop-in."),
                        QStringLiteral("interfaceTheme"));
  cards << diagramEntry(QStringLiteral("Boolean controls"),
                        QStringLiteral("In Interface Theme, open Settings Window & Menu… for Switch (themed track) or "
                                       "On–Off circles. On is colorblind-safe green; Off stays uncolored. Applies in "
                                       "every theme."),
                        QStringLiteral("booleanControls"));
  if (NavigationDiagramTexts::appearanceBrowserOn(s))
    cards << diagramEntry(QStringLiteral("In-app browser theme"),
                          QStringLiteral("Cartoon chrome and home screen for Web Capture and the Recording Browser."),
                          QStringLiteral("inAppBrowserTheme"));
  if (NavigationDiagramTexts::appearanceColorVisionOffered(s))
    cards << diagramEntry(QStringLiteral("Color Vision"),
                          QStringLiteral("Off, Red–Green, or Blue–Yellow colorblind-safe palettes for accents and status "
                                         "colors."),
                          QStringLiteral("colorVision"));
  if (NavigationDiagramTexts::appearanceNotEssential(s)) {
    cards << diagramEntry(QStringLiteral("Tray Icon"),
                          QStringLiteral("Pick a preset or custom color for the Quillora tray icon."),
                          QStringLiteral("menuBarIcon"));
    cards << diagramEntry(QStringLiteral("Window Highlight"),
                          QStringLiteral("Choose the highlight color used when selecting a window for capture."),
                          QStringLiteral("windowHighlight"));
  }
  cards << diagramEntry(QStringLiteral("Settings window"),
                        QStringLiteral("In Interface Theme, open Settings Window & Menu… for frame, title bar, tab strip, "
                                       "Boolean controls, Settings in the system tray, Opening the Settings window, "
                                       "recording appearance, quit-protection overlay timing, Don't open the slice "
                                       "window on pop-in, and tips."),
                        QStringLiteral("settingsWindowStyle"));
  cards << diagramEntry(QStringLiteral("Settings in the system tray"),
                        QStringLiteral("In Interface Theme, open Settings Window & Menu… and scroll to Settings in the "
                                       "system tray for which Settings / Settings Sections rows appear."),
                        QStringLiteral("dropdownStyle"));
  cards << diagramEntry(QStringLiteral("Opening the Settings window"),
                        QStringLiteral("In Settings Window & Menu…, open Settings Sections… and remember the last "
                                       "Settings tab."),
                        QStringLiteral("openingSettingsWindow"));
  return stack({panel(QStringLiteral("How to get there"), QStringLiteral("map"), m_accent,
                      {stepsColumn(NavigationDiagramTexts::appearanceSteps(s, shortcutText()), m_accent)}),
                panel(QStringLiteral("Appearance cards"), QStringLiteral("paintpalette.fill"), m_accent, cards),
                relatedGuidesRow({{GuideWindowID::settingsWindowStyle, QStringLiteral("Settings Window & Menu")}})},
               24);
}

// Built-in tools ----------------------------------------------------------------------------

FeatureNavigationBuriedToolsDiagram::FeatureNavigationBuriedToolsDiagram(AppSettings& settings, HotkeyManager* hotkeys,
                                                                         const QColor& accent, CapabilityQuery supported,
                                                                         QWidget* parent)
    : FeatureNavigationDiagramHost(QStringLiteral("Enabling Built-in Tools"), InformationalGuideFrame::compact, settings,
                                   hotkeys, {SettingId::recordingEngine}, parent),
      m_accent(accent),
      m_supported(std::move(supported)) {
  setObjectName(QStringLiteral("featureNavBuriedTools"));
  rebuildNow();
}

QWidget* FeatureNavigationBuriedToolsDiagram::buildBody() {
  using GuideViewParts::adjusted;
  QWidget* intro = anchored(
      GuideViewParts::text(
          QStringLiteral("Media Studio, Magnifier, and Text to Speech are not separate tray menu rows—open them from "
                         "Quillora Tools. Show in chooses Hidden, System Tray, Toolkit, or System Tray and Toolkit. "
                         "Magnifier on the toolkit and Text to Speech on the toolkit control floating-bar placement. "
                         "Media Studio opens from the hub and has no settings window. Toolbar buttons and collapse "
                         "mode are in Appearance → Interface Theme → Settings Window & Menu… → On-Screen Toolkit."),
          SettingsTextStyle::subheadline),
      QStringLiteral("intro"));
  intro->setContentsMargins(0, 0, 0, 8);
  QList<QWidget*> panels;
  panels << panel(QStringLiteral("Finding Quillora 2.0 tools"), QStringLiteral("eye"), m_accent,
                  {intro, stepsColumn(NavigationDiagramTexts::buriedToolsSteps(shortcutText()), m_accent)}, 0);
  panels << panel(
      QStringLiteral("Quillora Tools hub"), QStringLiteral("shippingbox"), adjusted(SystemColors::pink()),
      {anchored(paragraph(QStringLiteral("The launcher lists Media Studio (with Archive mode), Magnifier, and Text to "
                                         "Speech. Enable the hub in App Behavior → General → Quillora Tools.")),
                QStringLiteral("quilloraToolsHub")),
       diagramEntry(QStringLiteral("System tray"),
                    QStringLiteral("Quillora Tools… when Show in is System Tray or System Tray and Toolkit in App "
                                   "Behavior → General → Quillora Tools."),
                    QStringLiteral("quilloraToolsMenuBar")),
       diagramEntry(QStringLiteral("Keyboard shortcut"),
                    QStringLiteral("Open Quillora Tools (") + shortcut(QStringLiteral("show_quillora_tools_launcher")) +
                        QStringLiteral(")—always works, even when the hub is hidden from the system tray and floating "
                                       "toolkit."),
                    QStringLiteral("quilloraToolsKeyboard"))},
      10);
  panels << panel(QStringLiteral("Media Studio"), QStringLiteral("film.stack"), adjusted(SystemColors::mint()),
                  {diagramEntry(QStringLiteral("Media Studio"),
                                QStringLiteral("Media Studio is not a separate tray menu item—open it from Quillora "
                                               "Tools. Batch and Archive are modes inside that window. The optional "
                                               "floating-toolbar Archive button is under Toolbar buttons."),
                                QStringLiteral("mediaStudio"))});
  if (offers(m_supported, ToolkitHostCapability::magnifierHostUI))
    panels << anchored(
        panel(QStringLiteral("Magnifier"), QStringLiteral("magnifyingglass.circle"), adjusted(SystemColors::blue()),
              {paragraph(QStringLiteral("Magnifier is not a separate tray menu row; open it from Quillora Tools. "
                                        "Magnifier on the toolkit adds the magnifier button to the floating bar. "
                                        "Magnifier Controls opens from Quillora Tools, App Behavior → General → "
                                        "Magnifier Controls…, or Keyboard Shortcuts. Keyboard shortcuts still work when "
                                        "buttons are hidden."))}),
        QStringLiteral("magnifier"));
  if (offers(m_supported, ToolkitHostCapability::screenReaderHostUI))
    panels << anchored(panel(QStringLiteral("Text to Speech"), QStringLiteral("speaker.wave.2.circle"),
                             adjusted(SystemColors::green()),
                             {paragraph(QStringLiteral("Available only from the floating toolkit. Turn on Text to Speech "
                                                       "on the toolkit to restore the toolbar menu."))}),
                       QStringLiteral("textToSpeech"));
  QList<QWidget*> extras{
      diagramEntry(QStringLiteral("Toolbar buttons"),
                   QStringLiteral("Appearance, Save Location, and Archive buttons are in Appearance → Interface Theme → "
                                  "Settings Window & Menu… → On-Screen Toolkit → Toolbar buttons."),
                   QStringLiteral("toolbarShortcuts")),
      diagramEntry(QStringLiteral("Collapsible button mode"),
                   QStringLiteral("In Appearance → Settings Window & Menu… → On-Screen Toolkit, choose Allow collapse "
                                  "to button under Toolbar layout."),
                   QStringLiteral("collapsiblePill"))};
  if (settings().recordingEngine() == QLatin1String("cameracore"))
    extras << diagramEntry(QStringLiteral("CameraCore auto-start"),
                           QStringLiteral("On-Screen Toolkit → Record starts CameraCore immediately is in Recording → "
                                          "Engine & Quality → Start behavior when CameraCore is selected."),
                           QStringLiteral("cameracoreAutostart"));
  panels << panel(QStringLiteral("On-Screen Toolkit extras"), QStringLiteral("square.grid.2x2"),
                  adjusted(SystemColors::purple()), extras);
  panels << relatedGuidesRow(NavigationDiagramTexts::buriedToolsRelatedGuides());
  return stack(panels, 24);
}
