#pragma once

#include <QImage>

// The lens's pixels where the X server cannot give them: in a Wayland session it sees only
// XWayland's windows, over black. There the desktop's own still of the display (through its
// screenshot portal, with the lens's overlays off the screen while it is taken) is kept and the
// lens reads it, until the content is dropped (a click, a change of zoom or size, the lens off):
// the lens shows the desktop as it was then. A failure is kept too, so that a desktop that refuses
// is not asked again at every frame.
namespace ToolkitMagnifierDesktopStill {

// Whether the lens reads the desktop's still instead of the X server.
bool isUsed();
// On the still-capture worker only: the display's still in its device pixels, taken at the first
// call after a drop; null when the desktop gave none.
QImage display(quint32 displayID);
// Any thread: the next call takes a fresh still.
void drop();

}  // namespace ToolkitMagnifierDesktopStill
