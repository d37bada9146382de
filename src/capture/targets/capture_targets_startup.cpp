#include "capture/targets/capture_targets_startup.h"

#include "capture/screenshot/window_selection_eligibility.h"
#include "capture/targets/capturable_window_catalog.h"
#include "capture/targets/game_client_recognition.h"
#include "capture/targets/window_manager_overlay_controller.h"

namespace CaptureTargetsStartup {

void installGameClientRules() {
  WindowEligibilityEnvironment environment = WindowSelectionEligibility::environment();
  environment.isUserRecognizedGameClient = &GameClientRecognition::matchesUserRecognizedGameClient;
  environment.isKnownGameClient = &GameClientRecognition::isKnownGameClientBundleID;
  WindowSelectionEligibility::setEnvironment(environment);
}

void installWindowPickerSource() {
  WindowManagerOverlayController::shared().setWindowSource([](std::function<void(QList<PickableWindow>)> deliver) {
    CapturableWindowCatalog::load(WindowSelectionEligibility::Context::windowCapture, true, false, {},
                                  [deliver](const CapturableWindowCatalogResult& result) {
                                    QList<PickableWindow> windows;
                                    for (const CapturableWindowItem& item : result.items)
                                      windows << PickableWindow{item.id, item.windowDisplayTitle, item.appDisplayName};
                                    deliver(windows);
                                  });
  });
}

}  // namespace CaptureTargetsStartup
