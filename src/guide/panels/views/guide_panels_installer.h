#pragma once

class BrowserLaunchPickerPanelPinState;
class MiniMagnifierSession;
class QObject;

// Puts the guide panels' views in place at start-up: the availability page as the content of the
// guide window "screenshotAvailability", and the framed availability view (header, magnifier,
// pin, Done) in the screenshot-availability panel that the feature guide and the format guide
// open.
namespace GuidePanels {
void install();
// The pin state and the lens session a panel controller keeps for the run (made on first use).
BrowserLaunchPickerPanelPinState& pinState(QObject* controller);
MiniMagnifierSession& magnifierSession(QObject* controller);
}  // namespace GuidePanels
