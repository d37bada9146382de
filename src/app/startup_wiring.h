#pragma once

#include "app/startup_hooks.h"
#include "hotkeys/hotkey_action_targets.h"

// The start-up and termination steps of the subsystems this build contains.
StartupHooks makeStartupHooks();

// The calls the hot keys, the status menu and the launcher actions make into the subsystems, as
// the start-up installs them.
HotkeyActionTargets startupHotkeyActionTargets();

// Points the colour-vision mapping at the shared settings and gives every window of the
// application a themed root, so that the interface follows the chosen theme from the first frame.
void installInterfaceTheme();

