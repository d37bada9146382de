#pragma once

#include "tools/magnifier/toolkit_magnifier_render_request.h"

#include <QImage>
#include <QRectF>
#include <functional>

// The still image of the region under the lens. One job per grab on the still-capture worker
// (its thread, never the interface thread); the result comes back through Scheduler::main().
//
// The region is the lens over the zoom (see ToolkitMagnifierRenderer::sourceSize) around the
// centre, aligned to whole device pixels of its display; it is read as the windows beneath the
// application's own show it (X11RegionComposer), so the overlay, which covers the display, and
// every capture-excluded window are left out. No cursor. The displays are the worker's RandR
// monitor list, kept for one second.
namespace ToolkitMagnifierCapture {

// Calls `completion` exactly once, on the main thread, with the image (null on failure: the
// display is gone, the connection broke, the server cannot compose).
void capture(const ToolkitMagnifierRenderRequest& request, std::function<void(const QImage&)> completion);
// Forgets the kept monitor list: the next grab asks the server again.
void dropContentCache();
// Lets go of the window watch (its connection and the stacking it keeps from the root's events)
// once the magnifier is off, so that no events pile up unread; the next grab starts anew.
void releaseWindowWatch();

// The region in display-local points (origin at the display's top-left, y down).
QRectF displayLocalSourceRect(const ToolkitMagnifierRenderRequest& request);

}  // namespace ToolkitMagnifierCapture
