#pragma once

#include "recording/manager/recording_pending_targets.h"
#include "recording/manager/region_capture_session_snapshot.h"
#include "settings/store/allowed_recording_targets.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <algorithm>

// The labels and sets of the recording targets, and the displays of pending region targets. Which
// targets an engine allows is in settings/store/allowed_recording_targets.h (the store keeps the
// stored target to them), in the same namespace.
namespace RecordingTargetCatalog {

// The short label of a target as menus show it. With several displays ("multi") the focus and
// active targets drop the word "Display"; "all" names its single file while the all-displays
// mode keeps the audio of one display only (`allDisplaysSingleFile`).
inline QString targetLabel(const QString& target, const QString& displayMode, bool allDisplaysSingleFile = false) {
  const bool multi = displayMode == QLatin1String("multi");
  if (target == QLatin1String("main")) return QStringLiteral("Main Display");
  if (target == QLatin1String("current")) return multi ? QStringLiteral("Focus") : QStringLiteral("Focus Display");
  if (target == QLatin1String("active")) return multi ? QStringLiteral("Active") : QStringLiteral("Active Display");
  if (target == QLatin1String("all"))
    return allDisplaysSingleFile ? QStringLiteral("All Displays · 1 file") : QStringLiteral("All Displays");
  if (target == QLatin1String("window")) return QStringLiteral("Window");
  if (target == QLatin1String("multiWindow")) return QStringLiteral("Multiple Windows");
  if (target == QLatin1String("region")) return QStringLiteral("Region");
  if (target == QLatin1String("multiRegion")) return QStringLiteral("Multiple Regions");
  if (target == QLatin1String("webRecording")) return QStringLiteral("Web Recording");
  return target;
}

// The nine targets in catalogue order with their labels.
inline const QList<QPair<QString, QString>>& catalogue() {
  static const QList<QPair<QString, QString>> entries{
      {QStringLiteral("main"), QStringLiteral("Main Display")},
      {QStringLiteral("current"), QStringLiteral("Focus Display")},
      {QStringLiteral("active"), QStringLiteral("Active Display")},
      {QStringLiteral("all"), QStringLiteral("All Displays")},
      {QStringLiteral("window"), QStringLiteral("Window")},
      {QStringLiteral("multiWindow"), QStringLiteral("Multiple Windows")},
      {QStringLiteral("region"), QStringLiteral("Region")},
      {QStringLiteral("multiRegion"), QStringLiteral("Multiple Regions")},
      {QStringLiteral("webRecording"), QStringLiteral("Web Recording")}};
  return entries;
}

// The catalogue entries whose value is in `allowed`, in catalogue order.
inline QList<QPair<QString, QString>> allowedTargetSet(const QStringList& allowed) {
  QList<QPair<QString, QString>> set;
  for (const auto& entry : catalogue())
    if (allowed.contains(entry.first)) set.append(entry);
  return set;
}

// The focus target with several displays asks which display before a screen engine records.
inline bool needsDisplayPickerForCurrentTarget(const QString& displayMode, const QString& target, const QString& engine) {
  return displayMode == QLatin1String("multi") && target == QLatin1String("current") &&
         (engine == QLatin1String("sc") || engine == QLatin1String("appcore"));
}
template <typename Settings>
bool needsDisplayPickerForCurrentTarget(const Settings& settings) {
  return needsDisplayPickerForCurrentTarget(settings.displayMode(), settings.recordingTarget(), settings.recordingEngine());
}

// The displays of the pending region targets: the region's display; the regions' displays, each
// once, ascending; nothing for any other target.
inline QList<quint32> regionTargetDisplayIDs(const RecordingPendingTargets& pending, const QString& target) {
  QList<quint32> ids;
  if (target == QLatin1String("region")) {
    if (pending.regionDisplayID) ids.append(*pending.regionDisplayID);
  } else if (target == QLatin1String("multiRegion")) {
    for (const RegionTarget& region : pending.multiRegions)
      if (!ids.contains(region.displayID)) ids.append(region.displayID);
    std::sort(ids.begin(), ids.end());
  }
  return ids;
}

// Replaces the region kill switches' display list from the pending targets.
inline void regionTargets(const RecordingPendingTargets& pending, const QString& target,
                          RegionCaptureSessionSnapshot& snapshot = RegionCaptureSessionSnapshot::shared()) {
  snapshot.displayIDs = regionTargetDisplayIDs(pending, target);
}

}  // namespace RecordingTargetCatalog
