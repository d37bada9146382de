#pragma once

#include "ui/controls/informational_card_contents.h"

#include <QList>
#include <QSet>
#include <QString>

class AppSettings;

// The display mode a display-and-quality guide explains; the raw values are those of the
// display-mode setting.
enum class DisplayQualityGuideMode { single, multi };

// What the display-and-quality guide shows for the settings as they stand: the recording methods
// the application offers in a display mode and the four quality presets. Plain values computed
// afresh on every call.
namespace DisplayQualityGuideContent {

QString rawValue(DisplayQualityGuideMode mode);

// The settings the guide reads.
struct Inputs {
  QString recordingEngine = QStringLiteral("sc");
  bool webRecordingNetworkEnabled = false;
  bool appCoreOptionActive = false;  // AppCore with per-application audio
};
Inputs inputsFrom(const AppSettings& settings);

// Web recording needs the screen engine "sc" with in-app browser network access.
bool isWebRecordingCardAvailable(const Inputs& inputs);
// The union of what "sc" and "appcore" (per-application audio) allow in the mode, whichever
// engine is chosen, with the web target admitted as above.
QSet<QString> availableTargetValues(DisplayQualityGuideMode mode, const Inputs& inputs);
int methodCardCount(DisplayQualityGuideMode mode, const Inputs& inputs);
// The method cards in catalogue order.
QList<RecordingMethodCardContent> methodCards(DisplayQualityGuideMode mode, const Inputs& inputs);
// "Recording methods available in … Mode. Change display mode under Recording → Display Setup."
QString methodsSubtitle(DisplayQualityGuideMode mode);
QString qualityNote();
QList<AdvancedQualityCardContent> qualityCards();

}  // namespace DisplayQualityGuideContent
