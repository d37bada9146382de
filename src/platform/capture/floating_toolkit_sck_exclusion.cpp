#include "platform/capture/floating_toolkit_sck_exclusion.h"

#include "platform/foundation/log.h"

#include <limits>

namespace floating_toolkit_exclusion_detail {

// The line for a window of this kind that should be in the content and is not; none: silent.
QString missingWindowLine(CaptureExclusionKind kind, quint32 number) {
  const QString n = QString::number(number);
  switch (kind) {
    case CaptureExclusionKind::panel:
      return QStringLiteral("🧰 FloatingToolkitSCKExclusion: panel on screen but no SCWindow match (windowNumber=") + n +
             QStringLiteral(") — capture may include toolkit");
    case CaptureExclusionKind::speech:
      return QStringLiteral(
                 "🧰 FloatingToolkitSCKExclusion: Text to Speech window on screen but no SCWindow match (windowNumber=") +
             n + QStringLiteral(")");
    case CaptureExclusionKind::magnifier:
      return QStringLiteral(
                 "🧰 FloatingToolkitSCKExclusion: Magnifier overlay visible but no SCWindow match (windowNumber=") +
             n + QStringLiteral(")");
    case CaptureExclusionKind::killSwitch:
      return QStringLiteral("🛑 FloatingToolkitSCKExclusion: Kill switch visible but no SCWindow match (windowNumber=") +
             n + QStringLiteral(")");
    case CaptureExclusionKind::other:
      break;
  }
  return {};
}

constexpr CaptureExclusionKind kExclusionOrder[] = {CaptureExclusionKind::panel, CaptureExclusionKind::speech,
                                                   CaptureExclusionKind::magnifier, CaptureExclusionKind::killSwitch,
                                                   CaptureExclusionKind::other};

bool isWindowNumber(qint64 number) { return number >= 1 && number <= qint64(std::numeric_limits<quint32>::max()); }

}  // namespace floating_toolkit_exclusion_detail

namespace FloatingToolkitSCKExclusion {

using namespace floating_toolkit_exclusion_detail;

QList<ShareableWindow> excludedWindows(const std::optional<ShareableContent>& content,
                                       const CaptureExclusionRegistry& registry) {
  QList<ShareableWindow> excluded;
  if (!content) return excluded;
  const QList<CaptureExclusionEntry> entries = registry.entries();
  for (CaptureExclusionKind kind : kExclusionOrder) {
    for (const CaptureExclusionEntry& entry : entries) {
      if (entry.kind != kind || entry.windowId == 0) continue;
      bool matched = false;
      for (const ShareableWindow& window : content->windows) {
        if (window.windowID != entry.windowId) continue;
        excluded.append(window);
        matched = true;
      }
      if (!matched) {
        const QString line = missingWindowLine(kind, entry.windowId);
        if (!line.isEmpty()) qlog(line);
      }
    }
  }
  return excluded;
}

QList<quint32> excludedWindowIds(const std::optional<ShareableContent>& content,
                                 const CaptureExclusionRegistry& registry) {
  QList<quint32> ids;
  for (const ShareableWindow& window : excludedWindows(content, registry)) ids.append(window.windowID);
  return ids;
}

void registerWindowNumber(qint64 number, CaptureExclusionRegistry& registry) {
  if (!isWindowNumber(number)) return;
  registry.registerWindow(quint32(number), CaptureExclusionKind::other);
}

void unregisterWindowNumber(qint64 number, CaptureExclusionRegistry& registry) {
  if (!isWindowNumber(number)) return;
  registry.unregisterWindow(quint32(number));
}

}  // namespace FloatingToolkitSCKExclusion
