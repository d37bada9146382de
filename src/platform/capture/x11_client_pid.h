#pragma once

#include <QtGlobal>
#include <vector>
#include <xcb/xcb.h>

// The process behind a window that does not name it in _NET_WM_PID (xmessage and many older X
// clients): the X-Resource extension tells which client created the window and, for a client
// on this machine, its process id. Clients of other machines, and servers without the
// extension, leave the answer unknown.
namespace X11ClientPid {

// The process of each window, 0 where unknown; all asked in one round trip.
std::vector<qint32> ofWindows(xcb_connection_t* c, const std::vector<xcb_window_t>& windows);
qint32 ofWindow(xcb_connection_t* c, xcb_window_t window);

// Fills in the zero entries of `pids` (one per window) from the extension.
void fillUnknown(xcb_connection_t* c, const std::vector<xcb_window_t>& windows, std::vector<qint32>& pids);

}  // namespace X11ClientPid
