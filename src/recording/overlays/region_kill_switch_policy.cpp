#include "recording/overlays/region_kill_switch_policy.h"

#include <algorithm>
#include <cmath>

namespace RegionKillSwitchPolicy {

bool isRegionTarget(const QString& target) {
  return target == QLatin1String("region") || target == QLatin1String("multiRegion");
}

bool shouldShowKillSwitch(const Context& context) {
  if (!isRegionTarget(context.recordingTarget)) return false;
  if (context.recordingEngine != QLatin1String("sc")) return false;
  if (context.isSelectionActive || context.isMultiRegionSelectionActive) return true;
  return context.isRecording &&
         (context.engineState == MobilityCoreState::recording || context.engineState == MobilityCoreState::paused);
}

QList<quint32> targetDisplayIDs(const Context& context, const QList<quint32>& selectionDisplayIDs,
                                const QList<quint32>& sessionDisplayIDs) {
  if (!isRegionTarget(context.recordingTarget)) return {};
  if (context.isSelectionActive || context.isMultiRegionSelectionActive) return selectionDisplayIDs;
  return sessionDisplayIDs;
}

namespace {
double clampedPanelAxis(double value, double low, double high) {
  const double first = low + kScreenMargin;
  const double last = high - kScreenMargin - kPanelSide;
  if (first <= last) return std::min(std::max(value, first), last);
  return (low + high) / 2 - kPanelSide / 2;
}
}  // namespace

QPointF clampedPanelOrigin(const QPointF& origin, const QRectF& visibleFrame) {
  return {clampedPanelAxis(origin.x(), visibleFrame.left(), visibleFrame.left() + visibleFrame.width()),
          clampedPanelAxis(origin.y(), visibleFrame.top(), visibleFrame.top() + visibleFrame.height())};
}

QPointF defaultPanelOrigin(const QRectF& visibleFrame) {
  const double right = visibleFrame.left() + visibleFrame.width();
  const double bottom = visibleFrame.top() + visibleFrame.height();
  return clampedPanelOrigin({right - kScreenMargin - kPanelSide, bottom - kScreenMargin - kPanelSide}, visibleFrame);
}

QPointF edgePulledOrigin(const QPointF& origin, const QSizeF& size, const QRectF& visibleFrame) {
  const double minX = visibleFrame.left(), maxX = visibleFrame.left() + visibleFrame.width();
  const double minY = visibleFrame.top(), maxY = visibleFrame.top() + visibleFrame.height();
  const double left = std::abs(origin.x() - minX);
  const double right = std::abs(origin.x() + size.width() - maxX);
  const double top = std::abs(origin.y() - minY);
  const double bottom = std::abs(origin.y() + size.height() - maxY);
  const double nearest = std::min({left, right, top, bottom});
  if (nearest > kEdgeSnapThreshold) return origin;
  QPointF pulled = origin;
  if (left == nearest) pulled.setX(minX);
  if (right == nearest) pulled.setX(maxX - size.width());
  if (top == nearest) pulled.setY(minY);
  if (bottom == nearest) pulled.setY(maxY - size.height());
  return clampedPanelOrigin(pulled, visibleFrame);
}

}  // namespace RegionKillSwitchPolicy

RegionKillSwitchState& RegionKillSwitchState::shared() {
  static RegionKillSwitchState* state = new RegionKillSwitchState;
  return *state;
}

void RegionKillSwitchState::setStopping(bool stopping) {
  if (m_isStopping == stopping) return;
  m_isStopping = stopping;
  emit isStoppingChanged(stopping);
}
