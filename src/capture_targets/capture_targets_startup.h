#pragma once

// What the application installs of the capture targets at start-up: the game-client hooks of
// the window-selection rules, and the window picker's notices and factory-reset slot.
namespace CaptureTargetsStartup {

void installGameClientRules();
void installWindowPicker();

}  // namespace CaptureTargetsStartup
