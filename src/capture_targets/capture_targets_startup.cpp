#include "capture_targets/capture_targets_startup.h"

#include "capture/screenshot/window_selection_eligibility.h"
#include "capture_targets/game_client_recognition.h"
#include "capture_targets/window_manager_overlay_controller.h"
#include "platform/capture/desktop_monitor_names.h"
#include "platform/desktop/workspace_notices.h"

namespace CaptureTargetsStartup {

void installGameClientRules() {
  WindowEligibilityEnvironment environment = WindowSelectionEligibility::environment();
  environment.isUserRecognizedGameClient = &GameClientRecognition::matchesUserRecognizedGameClient;
  environment.isKnownGameClient = &GameClientRecognition::isKnownGameClientBundleID;
  environment.isGameProcess = &GameClientRecognition::isLinuxGame;
  WindowSelectionEligibility::setEnvironment(environment);
}

void installWindowPicker() {
  // The open picker reloads when another application comes forward, the workspace or the
  // screens change, and pauses its polls while we are in the background.
  WorkspaceNotices::start();
  WindowPickerSidePanel::install(&WindowManagerOverlayController::shared());
  // The pickers, notices and file names call the displays what the desktop calls them.
  DesktopMonitorNames::watch();
}

}  // namespace CaptureTargetsStartup
