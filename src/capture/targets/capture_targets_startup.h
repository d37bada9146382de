#pragma once

// What the application installs of the capture targets at start-up: the game-client hooks of
// the window-selection rules, and the window catalogue as the window picker's source.
namespace CaptureTargetsStartup {

void installGameClientRules();
void installWindowPickerSource();

}  // namespace CaptureTargetsStartup
