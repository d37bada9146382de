#pragma once

#include "platform/foundation/service_slot.h"

// The settings window's recognised game apps card, reached from the window picker's game-window
// note. The application installs it at start-up; without it the request is logged.
class RecognizedGameAppsSettings : public ServiceSlot<RecognizedGameAppsSettings> {
 public:
  virtual ~RecognizedGameAppsSettings() = default;
  // Opens the settings on the Recording tab, then (0.25 s later) posts
  // "QuilloraScrollToRecognizedGameAppsCard".
  virtual void openRecognizedGameAppsSettings() = 0;
};
