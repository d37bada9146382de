#pragma once

// The floating toolkit's doors to the rest of the application, its recording-state updates and
// its set-up (the start-up step 0.15 s after launch); the hot key reaches it through
// toggleFloatingToolkitFromHotkey.
namespace FloatingToolkitWiring {

void setUp();
void toggleFromHotkey();

}  // namespace FloatingToolkitWiring
