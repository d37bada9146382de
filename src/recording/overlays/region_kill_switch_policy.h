#pragma once

#include "recording/engine/mobility_core_state.h"
#include "recording/manager/recording_pending_targets.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

// When region recordings and region selections want their kill switches, on which displays, and
// where a kill-switch panel may stand. Pure rules; main thread for the shared state below.
namespace RegionKillSwitchPolicy {

constexpr double kPanelSide = 58;
constexpr double kScreenMargin = 24;
constexpr double kEdgeSnapThreshold = 32;

struct Context {
  QString recordingTarget;
  QString recordingEngine;
  bool isRecording = false;
  MobilityCoreState engineState = MobilityCoreState::idle;
  bool isSelectionActive = false;
  bool isMultiRegionSelectionActive = false;
  RecordingPendingTargets pendingTargets;
  bool operator==(const Context&) const = default;
};

bool isRegionTarget(const QString& target);
bool shouldShowKillSwitch(const Context& context);
// During a selection the selection's displays, else the displays of the region recording.
QList<quint32> targetDisplayIDs(const Context& context, const QList<quint32>& selectionDisplayIDs,
                                const QList<quint32>& sessionDisplayIDs);
// A 58 × 58 panel's origin kept 24 px inside `visibleFrame`, centred where the frame is too small.
QPointF clampedPanelOrigin(const QPointF& origin, const QRectF& visibleFrame);
// The bottom-right corner of the visible frame, 24 px in.
QPointF defaultPanelOrigin(const QRectF& visibleFrame);
// A panel within 32 px of an edge of the visible frame is pulled to it, then clamped.
QPointF edgePulledOrigin(const QPointF& origin, const QSizeF& size, const QRectF& visibleFrame);

}  // namespace RegionKillSwitchPolicy

// A kill switch's stop is under way: from its click until the engine leaves recording. The
// buttons show a progress indicator and ignore clicks meanwhile. Main thread.
class RegionKillSwitchState : public QObject {
  Q_OBJECT
 public:
  static RegionKillSwitchState& shared();
  bool isStopping() const { return m_isStopping; }
  void setStopping(bool stopping);

 signals:
  void isStoppingChanged(bool stopping);

 private:
  bool m_isStopping = false;
};
