#pragma once

#include "app/startup_hooks.h"

// The start-up and termination steps of the subsystems this build contains.
StartupHooks makeStartupHooks();

// Points the colour-vision mapping at the shared settings and gives every window of the
// application a themed root, so that the interface follows the chosen theme from the first frame.
void installInterfaceTheme();

namespace QuilloraAppIntents {
struct LaunchAction;
}
// Performs one of the App Shortcuts in this copy (it was started to perform it).
void performLaunchAction(const QuilloraAppIntents::LaunchAction& action);
