#include "guide/panels/views/guide_panels_installer.h"

#include "guide/magnifier/mini_magnifier_session.h"
#include "guide/panels/views/guide_panel_content_views.h"
#include "guide/panels/views/guide_panel_controllers.h"
#include "guide/panels/views/screenshot_availability_guide_sheet.h"
#include "guide/panels/views/screenshot_availability_guide_view.h"
#include "guide_windows/guide_panel_doors.h"
#include "guide_windows/views/guide_window_controller.h"
#include "guide_windows/views/screenshot_guide_panels.h"
#include "ui/windows/views/window_stays_on_top.h"
#include "web/browser/views/browser_launch_picker_panel.h"
#include "web/browser/views/browser_launch_picker_resizable_hosting_view.h"

#include <QEvent>

namespace guide_panels_installer_detail {

// The screenshot panels behave like the other guide panels: a fresh showing is unpinned and
// centred on the screen under the pointer; hiding unpins.
class ScreenshotPanelShowing : public QObject {
 public:
  ScreenshotPanelShowing(QWidget* view, BrowserLaunchPickerPanelPinState& pin) : QObject(view), m_pin(pin) {
    view->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* view = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Show && view->window() != view) {
      GuidePanelController::centerOnPointerScreen(view->window());
    } else if (event->type() == QEvent::Hide && view->window() != view) {
      m_pin.setPinned(false);
      applyWindowStaysOnTop(view->window(), false);
    }
    return false;
  }

 private:
  BrowserLaunchPickerPanelPinState& m_pin;
};

GuidePanelActions screenshotPanelActions(ScreenshotGuidePanelController* owner, BrowserLaunchPickerPanelPinState& pin) {
  return {[owner, &pin] {
            pin.setPinned(!pin.isPinned());
            if (owner->panel()) applyWindowStaysOnTop(owner->panel(), pin.isPinned());
          },
          [owner] { owner->close(); }};
}

// Opened from a pinned format panel, the availability panel floats at its level; its own pin
// stays as it was.
void raiseAboveScreenshotFormatPanel() {
  QWidget* format = ScreenshotFormatGuidePanelController::shared().panel();
  QWidget* availability = ScreenshotAvailabilityGuidePanelController::shared().panel();
  if (!format || !availability || !format->isVisible()) return;
  if (format->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
      !availability->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
    applyWindowStaysOnTop(availability, true);
}

constexpr QSize kScreenshotPanelMinimum(820, 520);

// The framed view in a host that resizes the borderless panel from its edges.
QWidget* resizableScreenshotPanelContent(QWidget* view) {
  auto* host = new BrowserLaunchPickerResizableHostingView(view);
  host->setResizeMinSize(QSizeF(kScreenshotPanelMinimum));
  host->setResizeMaxSize(QSizeF(8000, 6000));
  return host;
}

void installDoors() {
  GuidePanelDoors::setPresenter(GuidePanelDoor::colorVision,
                                [](const QString&) { ColorVisionGuidePanelController::shared().present(); });
  GuidePanelDoors::setPresenter(GuidePanelDoor::displayQualityChooser,
                                [](const QString&) { DisplayQualityGuideChooserPanelController::shared().present(); });
  GuidePanelDoors::setPresenter(GuidePanelDoor::engineComparison,
                                [](const QString&) { EngineComparisonGuidePanelController::shared().present(); });
  GuidePanelDoors::setPresenter(GuidePanelDoor::interfaceTheme,
                                [](const QString&) { InterfaceThemeGuidePanelController::shared().present(); });
  GuidePanelDoors::setPresenter(GuidePanelDoor::recordingFormat,
                                [](const QString&) { RecordingFormatGuidePanelController::shared().present(); });
  GuidePanelDoors::setPresenter(GuidePanelDoor::startBehavior, [](const QString& engine) {
    StartBehaviorGuidePanelController::shared().present(engine);
  });
}

}  // namespace guide_panels_installer_detail

using namespace guide_panels_installer_detail;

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
    GuidePanelActions actions = screenshotPanelActions(&controller, pin);
    auto* view = new ScreenshotAvailabilityGuideView(GuideWindowController::environmentSettings(), pin,
                                                     magnifierSession(&controller), std::move(actions.onTogglePin),
                                                     std::move(actions.onCancel));
    new ScreenshotPanelShowing(view, pin);
    return resizableScreenshotPanelContent(view);
  });
  ScreenshotFormatGuidePanelController::shared().setViewFactory([](ScreenshotGuidePanelController& controller) {
    BrowserLaunchPickerPanelPinState& pin = pinState(&controller);
    auto* view = new ScreenshotFormatGuideView(
        GuideWindowController::environmentSettings(), pin, magnifierSession(&controller),
        [] { ScreenshotAvailabilityGuidePanelController::shared().present(); }, screenshotPanelActions(&controller, pin));
    new ScreenshotPanelShowing(view, pin);
    return resizableScreenshotPanelContent(view);
  });
  static bool connected = false;
  if (!connected) {
    for (ScreenshotGuidePanelController* controller :
         std::initializer_list<ScreenshotGuidePanelController*>{&ScreenshotAvailabilityGuidePanelController::shared(),
                                                                &ScreenshotFormatGuidePanelController::shared()})
      QObject::connect(controller, &ScreenshotGuidePanelController::presented, controller, [controller] {
        applyBrowserLaunchPickerResizing(controller->panel(), kScreenshotPanelMinimum.width(),
                                         kScreenshotPanelMinimum.height());
      });
    QObject::connect(&ScreenshotAvailabilityGuidePanelController::shared(), &ScreenshotGuidePanelController::presented,
                     &ScreenshotAvailabilityGuidePanelController::shared(), [] { raiseAboveScreenshotFormatPanel(); });
    connected = true;
  }
  // `GuideWindowController::dismiss` of the two identifiers hides these panels.
  ScreenshotGuidePanelController::installDismisser();
  installDoors();
}

}  // namespace GuidePanels
