#pragma once

// The audio input guide windows' contents: the device chooser, troubleshooting, the microphone
// tag library and a device's tag assignment. Registered once at start-up.
namespace AudioInputGuideContents {
void registerContents();
}
