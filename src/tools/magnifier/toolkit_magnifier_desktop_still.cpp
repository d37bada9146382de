#include "tools/magnifier/toolkit_magnifier_desktop_still.h"

#include "capture/screenshot/desktop_capture_notice.h"
#include "notifications/notification_helper.h"
#include "platform/capture/randr_monitors.h"
#include "platform/capture/still_source.h"
#include "platform/desktop/portal_request.h"
#include "platform/desktop/desktop_session.h"
#include "platform/foundation/log.h"

#include <QMutex>
#include <QRect>
#include <atomic>
#include <optional>

namespace {

std::atomic<bool> g_stale{true};
// The lens's opening: withdrawn when it closes, so that a still it still waits for (the desktop
// asking the user first) is never taken, and nobody is asked for it.
QMutex g_openingLock;
std::shared_ptr<PortalRequest::Withdrawal> g_opening = std::make_shared<PortalRequest::Withdrawal>();

// Touched only by jobs on the still-capture worker, which run one at a time.
struct Kept {
  bool taken = false;
  QImage desktop;  // X root pixels, the layout's bounds at its origin
  QRect bounds;
};

Kept& kept() {
  static Kept still;
  return still;
}

}  // namespace

namespace ToolkitMagnifierDesktopStill {

bool isUsed() { return DesktopSession::isWayland(); }

std::shared_ptr<const PortalRequest::Withdrawal> opening() {
  QMutexLocker lock(&g_openingLock);
  return g_opening;
}

QImage display(quint32 displayID, const std::shared_ptr<const PortalRequest::Withdrawal>& opening) {
  // Asked for by a lens closed since: nothing is taken for it.
  if (PortalRequest::isWithdrawn(opening)) return {};
  Kept& still = kept();
  if (g_stale.exchange(false)) still = {};
  const std::vector<RandrMonitor> monitors = RandrMonitors::current();
  if (!still.taken) {
    still.taken = true;
    still.bounds = {};
    for (const RandrMonitor& monitor : monitors) still.bounds = still.bounds.united(monitor.geometry);
    StillSource& source = StillSource::forSession();
    const std::optional<StillPicture> picture = source.desktop(source.answerTimeoutMs(), opening);
    if (picture && picture->ok() && picture->image.size() == still.bounds.size()) {
      still.desktop = picture->image;
    } else if (picture && picture->failure && picture->failure->kind == StillFailure::Kind::withdrawn) {
      qlog(QStringLiteral("🔍 Magnifier: closed while the desktop asked; no picture of the desktop is taken for it"));
    } else {
      qlog(QStringLiteral("❌ Magnifier: the desktop gave no picture of itself (%1)")
               .arg(picture && picture->failure ? picture->failure->message : QStringLiteral("none, or of another size")));
      // A lens over nothing says nothing by itself; a refusal the desktop may keep is said, with
      // how to undo it (once per opening: the desktop is asked once per opening).
      if (picture && picture->failure && picture->failure->kind == StillFailure::Kind::refused)
        NotificationHelper::shared().showNotification(QStringLiteral("Magnifier Not Available"),
                                                      DesktopCaptureNotice::magnifierRefused(), true);
    }
  }
  if (still.desktop.isNull()) return {};
  for (const RandrMonitor& monitor : monitors)
    if (monitor.displayID == displayID) {
      const QRect inStill = monitor.geometry.translated(-still.bounds.topLeft()).intersected(still.desktop.rect());
      return inStill.isEmpty() ? QImage() : still.desktop.copy(inStill);
    }
  return {};
}

void drop() {
  QMutexLocker lock(&g_openingLock);
  g_stale = true;
  g_opening->withdraw();
  g_opening = std::make_shared<PortalRequest::Withdrawal>();
}

}  // namespace ToolkitMagnifierDesktopStill
