#pragma once

class QWidget;

// How our doors (a hot key, the tray, the session bus, a button) bring one of our windows forward.
namespace WindowBringForward {

// Shows `window`, restoring it from minimised as it was (maximised stays maximised), raises it
// and gives it the keyboard; with `activate` false a window that was not minimised comes forward
// without taking the keyboard (a restored one takes it all the same).
//
// A minimised window's activation goes to the window manager with its restoring, never later:
// the toolkit holds the activation of a window the X server has not yet reported mapped again and
// sends it once it has, so a minimise the user did meanwhile would be undone by it.
void present(QWidget* window, bool activate = true);

// Takes a minimise the toolkit did not report (the user's, right after a door restored the window,
// before the interface thread heard of the restoring) as the window manager says, so the window
// is minimised to us too. present() does this for the windows it shows.
void followMinimise(QWidget* window);

}  // namespace WindowBringForward
