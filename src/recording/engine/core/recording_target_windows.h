#pragma once

#include "platform/capture/randr_monitors.h"
#include "platform/foundation/service_slot.h"

#include <QRectF>
#include <optional>
#include <vector>

// One of the application's own windows recorded as a rectangle of its display, when an engine
// cannot record it as a window. The region is relative to the display's top-left corner.
struct OwnWindowRegionFallback {
  quint32 windowID = 0;
  QRectF region;
  RandrMonitor display;
};

// What the recording engines ask of the capture targets (the window pickers and the window lists
// behind them): who owns a window and where it is, and closing an open window picker when a
// recording stops. The capture targets implement it and the start-up wiring installs it; with
// nothing installed no window has a known owner or frame and no picker is open.
class RecordingTargetWindows : public ServiceSlot<RecordingTargetWindows> {
 public:
  virtual ~RecordingTargetWindows() = default;
  virtual std::optional<qint32> ownerProcessID(quint32 windowID) const = 0;
  virtual std::optional<QRectF> windowBounds(quint32 windowID) const = 0;
  // Closes the window picker when a selection is open in it.
  virtual void dismissOpenWindowPicker() = 0;

  // The installed answers; none while nothing is installed.
  static std::optional<qint32> ownerOf(quint32 windowID) {
    const RecordingTargetWindows* windows = installed();
    return windows ? windows->ownerProcessID(windowID) : std::nullopt;
  }
  static std::optional<QRectF> boundsOf(quint32 windowID) {
    const RecordingTargetWindows* windows = installed();
    return windows ? windows->windowBounds(windowID) : std::nullopt;
  }
};

namespace OwnWindowRegion {

// The display holding the rectangle's centre, else the first; none for an empty list.
std::optional<RandrMonitor> display(const QRectF& rect, const std::vector<RandrMonitor>& displays);
// The rectangle relative to the display's top-left corner; none when smaller than 50 × 50.
std::optional<QRectF> displayLocalRegion(const QRectF& rect, const RandrMonitor& display);

}  // namespace OwnWindowRegion
