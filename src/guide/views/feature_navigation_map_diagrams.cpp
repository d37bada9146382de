#include "guide_windows/layout/views/feature_guide_anchor.h"
#include "guide_windows/layout/views/flow_wrap_guide_pills.h"
#include "guide/views/feature_navigation_diagrams.h"
#include "guide_windows/guide_panel_doors.h"
#include "guide_windows/views/guide_window_controller.h"
#include "settings/store/app_settings.h"
#include "ui/controls/views/compact_info_panel.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QPainter>

using namespace FeatureNavigationDiagramParts;
using NavigationDiagramTexts::RecordingMapButton;

namespace navigation_map_detail {

QWidget* mapStack(const QList<QWidget*>& widgets, int spacing, const QMargins& margins = {}) {
  auto* holder = new QWidget;
  auto* layout = GuideViewParts::column(holder, spacing, margins);
  for (QWidget* widget : widgets) layout->addWidget(widget);
  return holder;
}

struct PathNode {
  int number;
  QString icon;
  QString title;
  QString description;
  QString panelTitle;
  QString panelIcon;
  QColor panelAccent;
  QString panelText;
  QString anchor;
};

QWidget* pathNode(const PathNode& node, const QColor& stepAccent) {
  auto* holder = new QWidget;
  holder->setObjectName(QStringLiteral("featureNavigationPathNode.") + node.anchor);
  FeatureGuideAnchor::mark(holder, node.anchor);
  auto* layout = GuideViewParts::row(holder, 14);
  layout->addWidget(new FeatureGuideNumberBadge(node.number, stepAccent, 32, 14), 0, Qt::AlignTop);
  QList<QWidget*> column;
  auto* header = new QWidget;
  auto* headerRow = GuideViewParts::row(header, 8);
  headerRow->addWidget(GuideViewParts::symbol(node.icon, 14, stepAccent));
  headerRow->addWidget(GuideViewParts::headline(node.title), 1);
  column << header;
  if (!node.description.isEmpty()) column << paragraph(node.description, false);
  if (!node.panelTitle.isEmpty())
    column << panel(node.panelTitle, node.panelIcon, node.panelAccent, {paragraph(node.panelText, false)});
  layout->addWidget(mapStack(column, 10), 1);
  return holder;
}

QWidget* pathConnector() {
  auto* connector = new QWidget;
  connector->setObjectName(QStringLiteral("featureNavigationConnector"));
  auto* line = GuideViewParts::row(connector, 0, QMargins(10, 6, 0, 6));
  line->addWidget(GuideViewParts::secondarySymbol(QStringLiteral("chevron.down"), 10));
  line->addStretch(1);
  return connector;
}

struct HubWay {
  QString anchor;
  QString symbol;
  QString title;
  QString detail;
};

QWidget* hubRow(const HubWay& way, const QColor& accent) {
  auto* holder = new QWidget;
  holder->setObjectName(QStringLiteral("featureNavigationHubRow.") + way.anchor);
  FeatureGuideAnchor::mark(holder, way.anchor);
  holder->setAccessibleName(way.title);
  auto* layout = GuideViewParts::row(holder, 10);
  layout->addWidget(GuideViewParts::symbol(way.symbol, 10, accent, 18), 0, Qt::AlignTop);
  auto* texts = new QWidget;
  auto* stack = GuideViewParts::column(texts, 2);
  stack->addWidget(GuideViewParts::text(way.title, SettingsTextStyle::subheadline, QFont::DemiBold));
  stack->addWidget(paragraph(way.detail));
  layout->addWidget(texts, 1);
  return holder;
}

}  // namespace navigation_map_detail

using namespace navigation_map_detail;

// Recording Settings Map --------------------------------------------------------------------

FeatureNavigationRecordingDepthGuide::FeatureNavigationRecordingDepthGuide(AppSettings& settings, const Accents& accents,
                                                                           QWidget* parent)
    : FeatureNavigationDiagramHost(QStringLiteral("Recording Settings Map"), InformationalGuideFrame::compact, settings,
                                   nullptr,
                                   {SettingId::webRecordingNetworkEnabled, SettingId::recordingEngine,
                                    SettingId::displayMode, SettingId::recordingTarget},
                                   parent),
      m_accents(accents) {
  setObjectName(QStringLiteral("featureNavRecordingDepth"));
  rebuildNow();
}

void FeatureNavigationRecordingDepthGuide::openRelated(RecordingMapButton button, const AppSettings& settings) {
  switch (button) {
    case RecordingMapButton::quickSetup: GuideViewParts::openGuide(GuideWindowID::quickSetup, std::nullopt); return;
    case RecordingMapButton::engineComparison: GuidePanelDoors::present(GuidePanelDoor::engineComparison); return;
    case RecordingMapButton::displayQuality:
      // The chooser asks which display mode the guide is for.
      Q_UNUSED(settings);
      GuidePanelDoors::present(GuidePanelDoor::displayQualityChooser);
      return;
    case RecordingMapButton::allDisplaysAudio:
      GuideViewParts::openGuide(GuideWindowID::allDisplaysAudio, std::nullopt);
      return;
  }
}

QWidget* FeatureNavigationRecordingDepthGuide::buildBody() {
  const AppSettings& s = settings();
  const QList<PathNode> nodes{
      {1, QStringLiteral("camera.fill"), QStringLiteral("System Tray"),
       QStringLiteral("Click the Quillora icon in the system tray, then choose Settings—or open Settings Sections from "
                      "the toolbar if you use pop-out cards."),
       {}, {}, {}, {}, QStringLiteral("menuBar")},
      {2, QStringLiteral("record.circle"), QStringLiteral("Recording Tab"),
       QStringLiteral("In Settings, select the Recording tab. Cards are stacked top to bottom: Display Setup, "
                      "camera/audio sections, exclusions, then Engine & Quality (with Start behavior at the bottom) "
                      "beside Recording Target."),
       {}, {}, {}, {}, QStringLiteral("recordingTab")},
      {3, QStringLiteral("cpu"), QStringLiteral("Engine & Quality"), {}, QStringLiteral("Engine & Quality"),
       QStringLiteral("cpu"), m_accents.engine,
       QStringLiteral("Switch between MobilityCore, AppCore, and CameraCore. Choose recording quality presets and open "
                      "Quick Setup or comparison guides from the bottom of this card."),
       QStringLiteral("engineQuality")},
      {4, QStringLiteral("play.circle"), QStringLiteral("Engine & Quality > Start behavior"), {},
       QStringLiteral("Start behavior"), QStringLiteral("play.circle"), m_accents.target,
       QStringLiteral("At the bottom of the Engine & Quality card. For MobilityCore and AppCore: Quick Setup "
                      "open-chooser-after-Apply and Focus Display click-to-start. For CameraCore: Toolkit Record starts "
                      "CameraCore immediately."),
       QStringLiteral("howCaptureStarts")},
      {5, QStringLiteral("display"), QStringLiteral("Recording Target"), {}, QStringLiteral("Recording Target"),
       QStringLiteral("display"), m_accents.target,
       NavigationDiagramTexts::recordingTargetPanelText(s.webRecordingNetworkEnabled()),
       QStringLiteral("recordingTarget")},
      {6, QStringLiteral("display.trianglebadge.exclamationmark"), QStringLiteral("Display Setup"), {},
       QStringLiteral("Display Setup"), QStringLiteral("display.2"), m_accents.display,
       QStringLiteral("Single Display Mode limits targets to the main screen plus window, region, multiple windows, and "
                      "multiple regions picks. Multi-Display Mode unlocks Focus Display, Active Display, All Displays, "
                      "and matching screenshot modes."),
       QStringLiteral("displaySetup")}};
  QList<QWidget*> path;
  for (int i = 0; i < nodes.size(); ++i) {
    path << pathNode(nodes.at(i), m_accents.step);
    if (i < nodes.size() - 1) path << pathConnector();
  }
  QWidget* intro = paragraph(
      QStringLiteral("Follow the path below to reach engine, target, and display controls on the Recording tab."));
  FeatureGuideAnchor::mark(intro, QStringLiteral("intro"));

  auto* pills = new FlowWrapGuidePills(8);
  pills->setObjectName(QStringLiteral("featureNavigationRecordingButtons"));
  for (RecordingMapButton button : NavigationDiagramTexts::recordingMapButtons(s)) {
    QAbstractButton* pill =
        GuideViewParts::glassyButton(NavigationDiagramTexts::recordingMapButtonLabel(button), m_accents.step, false);
    AppSettings* live = &settings();
    QObject::connect(pill, &QAbstractButton::clicked, pill, [button, live] { openRelated(button, *live); });
    pills->addPill(pill);
  }
  QWidget* related = mapStack({GuideViewParts::headline(QStringLiteral("Related guides")), pills}, 12, QMargins(0, 8, 0, 0));
  return mapStack({intro, mapStack(path, 0), related}, 20);
}

// Settings Sections ----------------------------------------------------------------------------

FeatureNavigationSettingsSectionsDiagram::FeatureNavigationSettingsSectionsDiagram(AppSettings& settings,
                                                                                   HotkeyManager* hotkeys,
                                                                                   const QColor& accent,
                                                                                   const QColor& hubAccent,
                                                                                   QWidget* parent)
    : FeatureNavigationDiagramHost(QStringLiteral("Settings Sections Guide"), InformationalGuideFrame::medium, settings,
                                   hotkeys, {}, parent),
      m_accent(accent),
      m_hubAccent(hubAccent) {
  setObjectName(QStringLiteral("featureNavSettingsSections"));
  rebuildNow();
}

QWidget* FeatureNavigationSettingsSectionsDiagram::buildBody() {
  QWidget* intro = paragraph(
      QStringLiteral("Find full Settings tabs and individual settings cards without hunting through every tab."));
  FeatureGuideAnchor::mark(intro, QStringLiteral("intro"));
  const QString hubKey = shortcut(QStringLiteral("show_settings_popout_launcher"));
  const QList<HubWay> ways{
      {QStringLiteral("hubMenuBar"), QStringLiteral("menubar.rectangle"), QStringLiteral("System tray"),
       QStringLiteral("Settings Sections… when Appearance → Interface Theme → Settings Window & Menu… → Settings in "
                      "the system tray includes Settings Sections only or Both.")},
      {QStringLiteral("hubToolkit"), QStringLiteral("square.grid.2x2"), QStringLiteral("On-Screen Toolkit"),
       QStringLiteral("Settings picker button when the toolkit is visible and Appearance → Settings Window & Menu… → "
                      "On-Screen Toolkit → Show Settings picker on toolbar is on.")},
      {QStringLiteral("hubKeyboard"), QStringLiteral("keyboard"), QStringLiteral("Keyboard shortcut"),
       QStringLiteral("Open Settings Sections (") + hubKey +
           QStringLiteral(")—always works. The Keyboard Shortcuts tab also has Open Settings Sections… in its header.")},
      {QStringLiteral("hubAppBehaviorButton"), QStringLiteral("macwindow.on.rectangle"),
       QStringLiteral("Settings Window & Menu…"),
       QStringLiteral("Open Settings Sections… under Opening the Settings window—always available.")}};
  QList<QWidget*> wayRows;
  for (const HubWay& way : ways) wayRows << hubRow(way, m_accent);
  QWidget* examples = GuideViewParts::text(
      QStringLiteral("Examples: Engine & Quality, Recent captures, General Shortcuts, Magnifier Shortcuts, and Remove "
                     "Quillora each open as their own resizable window."),
      SettingsTextStyle::caption, QFont::Normal, SettingsText::Tone::secondary);
  return mapStack(
      {intro,
       panel(QStringLiteral("Step-by-step"), QStringLiteral("map"), m_accent,
             {stepsColumn(NavigationDiagramTexts::settingsSectionsSteps(shortcutText()), m_accent)}),
       panel(QStringLiteral("Four ways to open the hub"), QStringLiteral("arrow.triangle.branch"), m_accent, wayRows, 10),
       panel(QStringLiteral("Pop-out card grid"), QStringLiteral("square.grid.2x2"), m_hubAccent,
             {diagramEntry(QStringLiteral("Full Settings"),
                           QStringLiteral("Each row opens that tab in the main Settings window with a subtitle "
                                          "describing its contents."),
                           QStringLiteral("hubFullSettings")),
              diagramEntry(QStringLiteral("Settings Slices"),
                           QStringLiteral("Cards are grouped under Screenshots, Recording, Save Location, Keyboard "
                                          "Shortcuts, Appearance, App Behavior, and Support. Support slices include "
                                          "Application, Get Help, Diagnostics, Factory defaults, Security, Legal & "
                                          "Policies, licenses, and Remove Quillora last. Explore Features and Privacy "
                                          "& Credits open from Support → Application. Available cards depend on your "
                                          "recording engine and display mode."),
                           QStringLiteral("hubSlices")),
              examples},
             10),
       mapStack({relatedGuidesRow(NavigationDiagramTexts::settingsSectionsRelatedGuides())}, 10)},
      24);
}
