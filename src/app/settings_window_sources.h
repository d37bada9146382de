#pragma once

// The Settings Windows manager's view of the windows other subsystems own: the settings window,
// the guide windows, diagnostics, the tools hub, Quick Actions, text to speech and audio capture,
// each with its pin and close as the window's own controls do them.
void installSettingsWindowSources();
