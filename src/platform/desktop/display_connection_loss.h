#pragma once

#include <QString>

#include <functional>

// When the display server goes away (the X server dies, XWayland ends with the compositor, the
// session's display is torn down), the toolkit's X11 platform plugin ends the process on the
// spot: it only warns "The X11 connection broke …" and calls exit from inside the event loop,
// with no Qt event or signal first. That warning is the one moment left:
// `finish` runs there, on the main thread, once, before the plugin goes on to end the process.
// What it may use: the event loop can still be run in a nested loop (the platform's own event
// source is the one being dispatched and is not entered again), so timers, posted events, D-Bus
// and worker threads go on; windows can no longer be shown.
namespace DisplayConnectionLoss {

void install(std::function<void()> finish);

// Whether `message` is one of the platform plugins' last words about a lost display connection.
bool isLostConnectionMessage(const QString& message);

}  // namespace DisplayConnectionLoss
