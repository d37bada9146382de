#pragma once

#include "guide_windows/model/guide_window_id.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class AppSettings;

// A numbered step of a navigation diagram. The id is also the guide anchor of the step's card.
struct FeatureNavigationDiagramStep {
  QString id;
  int number = 0;
  QString symbolName;
  QString title;
  QString detail;
  bool operator==(const FeatureNavigationDiagramStep&) const = default;
};

// A related guide: the guide it opens and the pill's label.
struct FeatureNavigationRelatedGuide {
  GuideWindowID guideID;
  QString label;
};

// The texts of the navigation diagrams, built afresh on every redraw from the settings and the
// shortcuts as they stand (an unassigned shortcut is the empty text).
namespace NavigationDiagramTexts {

using ShortcutText = std::function<QString(const QString& action)>;

QList<FeatureNavigationDiagramStep> appBehaviorSteps(const ShortcutText& shortcut);
QList<FeatureNavigationRelatedGuide> appBehaviorRelatedGuides();

// The Appearance tab's areas for the settings: interface theme, boolean controls, the browser
// theme while a browser has network access, colour vision where the theme offers it, tray icon
// and window highlight unless the theme is Essential, settings window.
QStringList appearanceTabAreas(const AppSettings& settings);
QString appearanceTabDetail(const AppSettings& settings);
QList<FeatureNavigationDiagramStep> appearanceSteps(const AppSettings& settings, const ShortcutText& shortcut);
bool appearanceBrowserOn(const AppSettings& settings);
bool appearanceColorVisionOffered(const AppSettings& settings);
bool appearanceNotEssential(const AppSettings& settings);

QList<FeatureNavigationDiagramStep> buriedToolsSteps(const ShortcutText& shortcut);
QList<FeatureNavigationRelatedGuide> buriedToolsRelatedGuides();

QList<FeatureNavigationDiagramStep> settingsSectionsSteps(const ShortcutText& shortcut);
QList<FeatureNavigationRelatedGuide> settingsSectionsRelatedGuides();

// The recording map's buttons, in order: Quick Setup for "sc" and "appcore", Engine Comparison,
// Display & Quality, All Displays Audio in all-displays recording mode.
enum class RecordingMapButton { quickSetup, engineComparison, displayQuality, allDisplaysAudio };
QList<RecordingMapButton> recordingMapButtons(const AppSettings& settings);
QString recordingMapButtonLabel(RecordingMapButton button);
QString recordingTargetPanelText(bool webRecordingNetworkEnabled);

}  // namespace NavigationDiagramTexts
