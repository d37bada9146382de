#pragma once

#include <QString>
#include <functional>

// The explanatory guide panels are built above the areas that open them (the settings cards, the
// feature guide, the Recording tab's guide chips). Those areas knock on these doors; start-up
// connects each door to its panel controller. Main thread only.
enum class GuidePanelDoor {
  colorVision,
  displayQualityChooser,
  engineComparison,
  interfaceTheme,
  recordingFormat,
  startBehavior,
};

namespace GuidePanelDoors {

// `argument`: the recording engine value for `startBehavior`; unused by the others.
using Presenter = std::function<void(const QString& argument)>;

void setPresenter(GuidePanelDoor door, Presenter presenter);
bool isInstalled(GuidePanelDoor door);
// Shows the door's panel, or brings the showing one forward. Before start-up has connected the
// door nothing happens.
void present(GuidePanelDoor door, const QString& argument = QString());

}  // namespace GuidePanelDoors
