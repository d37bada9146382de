#pragma once

#include "guide/panels/guide_explanation.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

enum class DisplayQualityGuideMode;

// What the explanatory guide panels say: fixed lists of explanation cards, and the few that
// follow the settings or the connected displays. Texts are shown verbatim. Plain values.
namespace GuidePanelContents {

// The colour-vision panel: "Modes", "Interface themes", "What changes".
QList<GuideExplanation> colorVisionModeExplanations();
QList<GuideExplanation> colorVisionThemeExplanations();
QList<GuideExplanation> colorVisionChangeExplanations();

// The interface-theme panel: "Appearance options", then one card per theme.
QList<GuideExplanation> interfaceThemeAppearanceOptions();
QList<GuideExplanation> interfaceThemeExplanations();

// The recording-format panel: "Containers", "Codecs".
QList<GuideExplanation> recordingFormatContainers();
QList<GuideExplanation> recordingFormatCodecs();

// The start-behaviour panel for an engine value (exact comparison: "SC" is no engine).
QString startBehaviorSubtitle(const QString& recordingEngine);
QList<GuideExplanation> startBehaviorExplanations(const QString& recordingEngine);

// The engine-comparison panel: three engines, each with features, benefits and downsides.
struct EngineComparisonGroup {
  QString id;
  QString title;
  QString systemImage;
  QStringList items;
};
struct EngineComparisonSection {
  QString id;
  QString name;
  QString subtitle;
  QString systemImage;
  QString performance;
  QString complexity;
  QList<EngineComparisonGroup> groups;
};
QList<EngineComparisonSection> engineComparisonSections();
// A group's card text: every item after "• ", one per line, no line feed after the last.
QString engineComparisonDetail(const EngineComparisonGroup& group);

// The display-and-quality guide.
struct DisplayQualityInputs {
  QString recordingEngine = QStringLiteral("sc");
  bool webRecordingNetworkEnabled = false;
  bool appCoreOptionActive = false;  // AppCore with per-application audio
};
QString displayModeName(DisplayQualityGuideMode mode);
QString recordingMethodsCaption(DisplayQualityGuideMode mode);
QString qualitySettingsCaption();
// The methods either screen engine offers in the mode, in the guide's order, Web Recording last
// when the screen engine may record the web.
QList<GuideExplanation> recordingMethodCards(DisplayQualityGuideMode mode, const DisplayQualityInputs& inputs);
// The four presets; the Ultra card says when 4K needs a 4K monitor.
QList<GuideExplanation> qualityCards(bool hasFourKDisplay);
// True when a screen of these physical pixel sizes is at least 3840 × 2160.
bool hasFourKDisplay(const QList<QSize>& physicalScreenSizes);
// The same for the connected screens (their size times their device pixel ratio).
bool connectedFourKDisplay();

}  // namespace GuidePanelContents
