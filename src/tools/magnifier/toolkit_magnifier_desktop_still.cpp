#include "tools/magnifier/toolkit_magnifier_desktop_still.h"

#include "platform/capture/still_source.h"
#include "platform/desktop/desktop_session.h"
#include "platform/foundation/log.h"

#include <QHash>
#include <atomic>

namespace {

std::atomic<bool> g_stale{true};

// Touched only by jobs on the still-capture worker, which run one at a time.
QHash<quint32, QImage>& stills() {
  static QHash<quint32, QImage> kept;
  return kept;
}

}  // namespace

namespace ToolkitMagnifierDesktopStill {

bool isUsed() { return DesktopSession::isWayland(); }

QImage display(quint32 displayID) {
  if (g_stale.exchange(false)) stills().clear();
  const auto kept = stills().constFind(displayID);
  if (kept != stills().cend()) return *kept;
  StillSource& source = StillSource::forSession();
  const StillPicture picture = source.display(displayID, source.answerTimeoutMs());
  if (!picture.ok())
    qlog(QStringLiteral("❌ Magnifier: the desktop gave no picture of display %1 (%2)")
             .arg(displayID)
             .arg(picture.failure ? picture.failure->message : QStringLiteral("empty")));
  stills().insert(displayID, picture.ok() ? picture.image : QImage());
  return stills().value(displayID);
}

void drop() { g_stale = true; }

}  // namespace ToolkitMagnifierDesktopStill
