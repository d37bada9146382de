#pragma once

#include <QPoint>
#include <optional>

// Where the pointer is, as the desktop's screen-cast streams say in their cursor metadata: on a
// Wayland desktop our XWayland connection learns of the pointer only while it is over one of
// XWayland's windows, but every display stream that runs reports it. A display stream publishes
// each position it is told while the pointer is over its display; a reader takes the newest.
// Thread-safe; empty while no stream has reported (an X11 session, or no recording running).
namespace StreamPointer {

struct Sighting {
  QPoint position;      // desktop coordinates: X root pixels, which XWayland lays out as the desktop does
  qint64 monotonicNs;   // when the stream reported it (CLOCK_MONOTONIC)
};

std::optional<Sighting> latest();

// For the streams: the pointer was seen at `position` (desktop coordinates) just now.
void report(QPoint position);

}  // namespace StreamPointer
