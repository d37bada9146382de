#pragma once

#include <QImage>

// The lens's pixels where the X server cannot give them: in a Wayland session it sees only
// XWayland's windows, over black. There the desktop's own still of the whole desktop (through its
// screenshot portal, with the lens's overlays off the screen while it is taken) is kept for as
// long as the lens is open, and each display is cut from it: the lens shows the desktop as it was
// when it opened, at whatever zoom and size, over whichever display, and the desktop is asked once
// per opening (each answer is a picture of the whole desktop). A failure is kept too, so that a
// desktop that refuses is not asked again at every frame.
namespace ToolkitMagnifierDesktopStill {

// Whether the lens reads the desktop's still instead of the X server.
bool isUsed();
// On the still-capture worker only: the display's part of the still in its device pixels, the
// still taken at the first call after a drop; null when the desktop gave none.
QImage display(quint32 displayID);
// Any thread, once the lens is closed: the next call takes a fresh still.
void drop();

}  // namespace ToolkitMagnifierDesktopStill
