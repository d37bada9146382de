#pragma once

#include "capture/screenshot/window_selection_eligibility.h"
#include "capture_targets/capturable_window_item.h"
#include "platform/capture/randr_monitors.h"
#include "recording/engine/core/recording_target_windows.h"

#include <QList>
#include <QRectF>
#include <QSet>
#include <functional>
#include <optional>
#include <vector>

struct WindowServerWindow;
struct WindowServerSnapshot;

// The application's own windows: the catalogue never lists them (the rules refuse our process),
// so they are listed here, for the window picker, honouring the user's exclusion lists; our
// overlays (the picker's panel, the toolkit, the region kill switch: every capture-excluded
// window) are never offered; and one of them can be recorded as a rectangle of its display when
// a recording engine cannot record it as a window.
//
// Displays are RandR monitors; every rectangle is in root coordinates, y down, and a region is
// relative to its display's top-left corner.
namespace QuilloraOwnWindowRecordingResolver {

// Posted (no object) by every window of ours when it is shown or goes away, and by the region
// kill switch after its panels change; whoever lists or excludes our windows looks again.
inline const QString kOwnWindowsVisibilityChanged = QStringLiteral("QuilloraOwnWindowsVisibilityChanged");

using RegionFallback = OwnWindowRegionFallback;

// Tests replace what is read of the system.
struct System {
  std::function<WindowServerSnapshot()> windowList;  // a fresh read
  std::function<QList<quint32>()> overlayWindowIDs;  // our capture-excluded windows and the picker panel
  std::function<QStringList(const QString& settingsKey)> exclusionList;
  static System standard();
};
void setSystem(const System& system);

QList<CapturableWindowItem> ownAppWindows(bool forRecording, const QSet<quint32>& excluding);
bool isOwnApplicationExcluded(bool forRecording);
bool isPickableOwnWindow(const WindowListEntry& entry, const QSet<quint32>& excluding);
bool isOwnOverlayWindow(quint32 windowID);
std::optional<qint32> ownerProcessID(quint32 windowID);
std::optional<QRectF> windowBounds(quint32 windowID);
// The rectangle and display rules the recording engines share (recording/engine/core).
using OwnWindowRegion::display;
using OwnWindowRegion::displayLocalRegion;
// Our own windows always; another process's window only when the selection rules admit it.
std::optional<RegionFallback> regionFallback(quint32 windowID, const std::vector<RandrMonitor>& displays,
                                             WindowSelectionEligibility::Context context);

}  // namespace QuilloraOwnWindowRecordingResolver
