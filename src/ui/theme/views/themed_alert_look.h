#pragma once

// Alerts ("Cannot Change Engine", "Replace?") in the interface theme's look: the theme's own
// buttons, the default answer prominent in the theme's accent, the question in bold on the
// theme's window colour (the window's themed root gives the colours). Installed at start-up with
// the interface theme.
namespace ThemedAlertLook {
void install();
}  // namespace ThemedAlertLook
