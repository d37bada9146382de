#pragma once

class QScreen;
class QWidget;

// Where a window opens when it has no frame of its own to come back to: centred on the available
// area of a screen (panels left out) at its present size, shrunk to that area where it is larger
// but never below its minimum size (nor what its layout needs). At a large interface scale a window's default size can
// exceed the screen: it then still opens with its title bar on the screen.
namespace WindowPlacement {

// `screen` none: the primary screen. Nothing happens without a screen.
void centreOnScreen(QWidget* window, const QScreen* screen = nullptr);

// Once the window is shown and the window manager has framed it, its frame (title bar and
// borders included) is moved, and cut where it must be, inside the available area of its screen;
// the size is known only then. Watches the first two seconds on screen.
void keepFrameInsideScreen(QWidget* window);

}  // namespace WindowPlacement
