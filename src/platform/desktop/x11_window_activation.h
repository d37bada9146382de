#pragma once

class QWindow;

namespace X11WindowActivation {

// Asks the window manager at once to bring `window` forward with the keyboard, restoring it from
// minimised (EWMH _NET_ACTIVE_WINDOW). The toolkit's own activation of a window the X server has
// not yet reported mapped waits for that report and is sent then, even when the user minimised
// the window again meanwhile: on a busy interface thread that late request brings the window back
// over the user's minimise. Sent now, it reaches the window manager ahead of anything the user
// does next. False off X11 or without a native window (the caller activates the toolkit's way).
// The request carries the X server's time as it is sent, so that a window manager that weighs
// requests against what the user did last does not take it for a stray one.
bool activateNow(QWindow* window);

// Whether the window manager has `window` minimised now (its WM_STATE is Iconic and, where the
// window manager marks minimised windows hidden, it is marked so), asked of the X server. The
// toolkit can miss a minimise that came before it handled the window's restoring: it then reads
// the state once both are over, finds the state it last reported and reports nothing.
// False off X11 or without a native window.
bool isIconic(QWindow* window);

}  // namespace X11WindowActivation
