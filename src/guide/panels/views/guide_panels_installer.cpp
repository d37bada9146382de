#include "guide/panels/views/guide_panels_installer.h"

#include "guide/magnifier/mini_magnifier_session.h"
#include "guide/panels/views/screenshot_availability_guide_sheet.h"
#include "guide/panels/views/screenshot_availability_guide_view.h"
#include "guide/windows/views/guide_window_controller.h"
#include "guide/windows/views/screenshot_guide_panels.h"
#include "ui/windows/views/window_stays_on_top.h"
#include "web/browser/views/browser_launch_picker_panel.h"

namespace GuidePanels {

BrowserLaunchPickerPanelPinState& pinState(QObject* controller) {
  auto* state = controller->findChild<BrowserLaunchPickerPanelPinState*>(QString(), Qt::FindDirectChildrenOnly);
  return state ? *state : *new BrowserLaunchPickerPanelPinState(controller);
}

MiniMagnifierSession& magnifierSession(QObject* controller) {
  auto* session = controller->findChild<MiniMagnifierSession*>(QString(), Qt::FindDirectChildrenOnly);
  return session ? *session : *new MiniMagnifierSession(controller);
}

void install() {
  GuideWindowController::registerContentFactory(GuideWindowID::screenshotAvailability, [](GuideWindowID, GuideWindowSession&) {
    return new ScreenshotAvailabilityGuideSheet(GuideWindowController::environmentSettings());
  });
  ScreenshotAvailabilityGuidePanelController::shared().setViewFactory([](ScreenshotGuidePanelController& controller) {
    BrowserLaunchPickerPanelPinState& pin = pinState(&controller);
    ScreenshotGuidePanelController* owner = &controller;
    return new ScreenshotAvailabilityGuideView(
        GuideWindowController::environmentSettings(), pin, magnifierSession(&controller),
        [owner, &pin] {
          pin.setPinned(!pin.isPinned());
          if (owner->panel()) applyWindowStaysOnTop(owner->panel(), pin.isPinned());
        },
        [owner] { owner->close(); });
  });
}

}  // namespace GuidePanels
