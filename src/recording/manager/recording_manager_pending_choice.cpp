#include "platform/foundation/log.h"
#include "recording/engine/core/recording_integration_bridge.h"
#include "recording/manager/recording_manager.h"
#include "recording/manager/recording_manager_environment.h"
#include "settings/store/app_settings.h"

void RecordingManager::choosePendingTarget(const QString& target) {
  RecordingIntegrationBridge* bridge = integration();
  if (target == QLatin1String("window")) {
    if (!m_env.presentWindowRecordingPicker) return;
    const bool appCore = settings().recordingEngine() == QLatin1String("appcore");
    m_env.presentWindowRecordingPicker(appCore, [bridge](std::optional<quint32> windowID) {
      if (windowID && bridge) bridge->setPendingWindowID(*windowID);
    });
  } else if (target == QLatin1String("region")) {
    if (!m_env.startRegionSelection) return;
    m_env.startRegionSelection([bridge](std::optional<RecordingManagerEnvironment::RegionPick> pick) {
      if (pick && bridge) bridge->setPendingRegion(pick->rect, pick->displayID);
    });
  } else if (target == QLatin1String("multiWindow")) {
    if (!m_env.presentMultiWindowRecordingPicker) return;
    m_env.presentMultiWindowRecordingPicker([bridge](std::optional<RecordingManagerEnvironment::MultiWindowPick> pick) {
      if (pick && bridge) bridge->setPendingMultiWindowIDs(pick->windowIDs, pick->micSlot);
    });
  } else if (target == QLatin1String("multiRegion")) {
    if (!m_env.startMultiRegionSelection) return;
    m_env.startMultiRegionSelection([bridge](std::optional<RecordingManagerEnvironment::MultiRegionPick> pick) {
      if (pick && bridge) bridge->setPendingMultiRegionTargets(pick->regions, pick->micSlot);
    });
  }
}

void RecordingManager::clearPendingTargets() {
  if (RecordingIntegrationBridge* bridge = integration()) bridge->clearPendingTargets();
}
