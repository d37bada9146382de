#pragma once

#include "guide/panels/views/guide_panel_view.h"

class ScreenshotAvailabilityGuideSheet;

// The floating screenshot-availability panel's view: the availability page in the guide panel
// frame, "Screenshot Availability" over "Which display mode supports each capture type".
class ScreenshotAvailabilityGuideView : public GuidePanelView {
  Q_OBJECT
 public:
  ScreenshotAvailabilityGuideView(AppSettings& settings, BrowserLaunchPickerPanelPinState& pinState,
                                  MiniMagnifierSession& magnifierSession, std::function<void()> onTogglePin,
                                  std::function<void()> onCancel, QWidget* parent = nullptr);
  ScreenshotAvailabilityGuideSheet* sheet() const;
};
