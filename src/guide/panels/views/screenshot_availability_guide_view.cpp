#include "guide/panels/views/screenshot_availability_guide_view.h"

#include "guide/panels/views/screenshot_availability_guide_sheet.h"

ScreenshotAvailabilityGuideView::ScreenshotAvailabilityGuideView(AppSettings& settings,
                                                                 BrowserLaunchPickerPanelPinState& pinState,
                                                                 MiniMagnifierSession& magnifierSession,
                                                                 std::function<void()> onTogglePin,
                                                                 std::function<void()> onCancel, QWidget* parent)
    : GuidePanelView(settings,
                     {QStringLiteral("Screenshot Availability"), QStringLiteral("Which display mode supports each capture type"),
                      16, 12, true},
                     pinState, magnifierSession, new ScreenshotAvailabilityGuideSheet(settings), std::move(onTogglePin),
                     std::move(onCancel), parent) {
  setObjectName(QStringLiteral("ScreenshotAvailabilityGuideView"));
}

ScreenshotAvailabilityGuideSheet* ScreenshotAvailabilityGuideView::sheet() const {
  return static_cast<ScreenshotAvailabilityGuideSheet*>(middle());
}
