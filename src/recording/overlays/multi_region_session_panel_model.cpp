#include "recording/overlays/multi_region_session_panel_model.h"

#include "platform/capture/screen_descriptions.h"
#include "recording/manager/recording_display_order.h"

void MultiRegionSessionPanelModel::setTotalCount(qint64 count) {
  m_totalCount = count;
  emit changed();
}

void MultiRegionSessionPanelModel::setCommittedRegions(const std::vector<RegionTarget>& regions) {
  m_committedRegions = regions;
  emit changed();
}

void MultiRegionSessionPanelModel::setMicSelectionIndex(qint64 index) {
  m_micSelectionIndex = index;
  emit changed();
}

QString MultiRegionSessionPanelModel::countText() const {
  return QStringLiteral("%1 / %2").arg(m_committedRegions.size()).arg(m_totalCount);
}

QString MultiRegionSessionPanelModel::statusText() const {
  if (isComplete()) return QStringLiteral("Starting recording…");
  return QStringLiteral("Region %1 of %2").arg(m_committedRegions.size() + 1).arg(m_totalCount);
}

QString MultiRegionSessionPanelModel::sizeLabel(const QRectF& rect) {
  return QStringLiteral("%1×%2").arg(qint64(rect.width())).arg(qint64(rect.height()));
}

QString MultiRegionSessionPanelModel::rowDetail(const RegionTarget& region,
                                                const std::function<QString(quint32)>& displayLabel) {
  return displayLabel(region.displayID) + QStringLiteral(" · ") + sizeLabel(region.rect);
}

QString MultiRegionSessionPanelModel::displayLabel(quint32 displayID) {
  const QList<ScreenDescription> screens = ScreenDescriptions::current();
  if (const std::optional<int> position = recordingDisplayPosition(displayID, screens))
    return QStringLiteral("Display ") + QString::number(*position);
  for (const ScreenDescription& screen : screens)
    if (screen.displayID == displayID && !screen.name.isEmpty()) return screen.name;
  return QStringLiteral("Display");
}
