#pragma once

#include <QImage>
#include <memory>

namespace PortalRequest {
class Withdrawal;
}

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
// The lens's opening now, taken where a frame is asked for (any thread), so that a frame asked
// for before a close is not a reason to take a still after it.
std::shared_ptr<const PortalRequest::Withdrawal> opening();
// On the still-capture worker only: the display's part of the still in its device pixels, the
// still taken at the first call after a drop; null when the desktop gave none, or `opening` is
// closed.
QImage display(quint32 displayID, const std::shared_ptr<const PortalRequest::Withdrawal>& opening);
// Any thread, once the lens is closed: its opening is closed (a still it waits for is not
// taken), and the next opening's first call takes a fresh still.
void drop();

}  // namespace ToolkitMagnifierDesktopStill
