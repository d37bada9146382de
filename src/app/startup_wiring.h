#pragma once

#include "app/startup_hooks.h"

// The start-up and termination steps of the subsystems this build contains.
StartupHooks makeStartupHooks();
