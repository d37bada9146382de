#pragma once

class BrowserLaunchPickerPanelPinState;
class MiniMagnifierSession;
class QObject;

// Puts the guide panels in place at start-up: the availability page as the content of the guide
// window "screenshotAvailability"; the framed views (header, magnifier, pin, Done) of the
// screenshot-availability and screenshot-format panels, the availability panel raised to a
// pinned format panel's level; and the doors through which the settings cards, the feature guide
// and the guide chips open the other explanatory panels.
namespace GuidePanels {
void install();
// The pin state and the lens session a screenshot panel's controller keeps for the run (made on
// first use).
BrowserLaunchPickerPanelPinState& pinState(QObject* controller);
MiniMagnifierSession& magnifierSession(QObject* controller);
}  // namespace GuidePanels
