#include "settings_window/tabs/exclusions/exclusion_lists.h"

#include "recording/engine/mobility_core_state.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings_window/tabs/exclusions/exclusion_model.h"

namespace {

QStringList withMember(QStringList set, const QString& id) {
  if (!set.contains(id)) set << id;
  return set;
}

QStringList withoutMember(QStringList set, const QString& id) {
  set.removeAll(id);
  return set;
}

QList<AppInfo> resolvedByName(const QStringList& ids, const ExclusionModel& model) {
  QList<AppInfo> apps;
  for (const QString& id : ids) apps << AppInfo::resolve(id, model.availableApps());
  AppInfo::sortByName(apps);
  return apps;
}

}  // namespace

namespace WindowCaptureExclusions {

QList<AppInfo> addedApps(const AppSettings& settings, const ExclusionModel& model) {
  return resolvedByName(settings.allAddedApps(), model);
}

QList<AppInfo> excludedApps(const AppSettings& settings, const ExclusionModel& model) {
  return resolvedByName(settings.excludedAppsFromWindowCapture(), model);
}

bool isExcluded(const AppSettings& settings, const QString& bundleID) {
  return settings.excludedAppsFromWindowCapture().contains(bundleID);
}

void setExcluded(AppSettings& settings, const QString& bundleID, bool excluded) {
  const QStringList current = settings.excludedAppsFromWindowCapture();
  settings.setExcludedAppsFromWindowCapture(excluded ? withMember(current, bundleID) : withoutMember(current, bundleID));
}

void addApplication(AppSettings& settings, const QString& bundleID) {
  if (bundleID.isEmpty()) return;
  settings.setAllAddedApps(withMember(settings.allAddedApps(), bundleID));
  settings.setExcludedAppsFromWindowCapture(withMember(settings.excludedAppsFromWindowCapture(), bundleID));
}

void clearAll(AppSettings& settings) {
  settings.setExcludedAppsFromWindowCapture({});
  settings.setAllAddedApps({});
}

void remove(AppSettings& settings, const QString& bundleID) {
  settings.setExcludedAppsFromWindowCapture(withoutMember(settings.excludedAppsFromWindowCapture(), bundleID));
  settings.setAllAddedApps(withoutMember(settings.allAddedApps(), bundleID));
}

}  // namespace WindowCaptureExclusions

namespace RecordingExclusions {

bool engineSupportsExclusions(const AppSettings& settings) {
  const QString engine = settings.recordingEngine();
  return engine == QLatin1String("sc") || engine == QLatin1String("appcore");
}

bool isRecordingActive(const RecordingManager& manager) {
  return manager.isRecording() || manager.mobilityCoreState() == MobilityCoreState::recording;
}

QList<AppInfo> addedApps(const AppSettings& settings, const ExclusionModel& model) {
  if (!engineSupportsExclusions(settings)) return {};
  return resolvedByName(settings.allAddedAppsForMobilityCoreRecording(), model);
}

QStringList excludedBundleIDs(const AppSettings& settings) {
  return engineSupportsExclusions(settings) ? settings.excludedAppsFromMobilityCoreRecording() : QStringList();
}

QList<AppInfo> excludedApps(const AppSettings& settings, const ExclusionModel& model) {
  return resolvedByName(excludedBundleIDs(settings), model);
}

bool isExcluded(const AppSettings& settings, const QString& bundleID) { return excludedBundleIDs(settings).contains(bundleID); }

void setExcluded(AppSettings& settings, const QString& bundleID, bool excluded) {
  if (!engineSupportsExclusions(settings)) return;
  const QStringList current = settings.excludedAppsFromMobilityCoreRecording();
  settings.setExcludedAppsFromMobilityCoreRecording(excluded ? withMember(current, bundleID)
                                                             : withoutMember(current, bundleID));
}

void addApplication(AppSettings& settings, const QString& bundleID) {
  if (bundleID.isEmpty()) return;
  if (engineSupportsExclusions(settings))
    settings.setAllAddedAppsForMobilityCoreRecording(withMember(settings.allAddedAppsForMobilityCoreRecording(), bundleID));
  if (engineSupportsExclusions(settings))
    settings.setExcludedAppsFromMobilityCoreRecording(withMember(settings.excludedAppsFromMobilityCoreRecording(), bundleID));
}

bool clearAll(AppSettings& settings, const RecordingManager& manager) {
  // Checked again here, not only by the button: an alert opened before a recording started must
  // not clear the list the recording is using.
  if (!engineSupportsExclusions(settings) || isRecordingActive(manager)) return false;
  settings.setExcludedAppsFromMobilityCoreRecording({});
  settings.setAllAddedAppsForMobilityCoreRecording({});
  return true;
}

bool confirmRemoval(AppSettings& settings, const RecordingManager& manager, const QString& bundleID) {
  if (bundleID.isEmpty() || !engineSupportsExclusions(settings) || isRecordingActive(manager)) return false;
  settings.setExcludedAppsFromMobilityCoreRecording(
      withoutMember(settings.excludedAppsFromMobilityCoreRecording(), bundleID));
  settings.setAllAddedAppsForMobilityCoreRecording(
      withoutMember(settings.allAddedAppsForMobilityCoreRecording(), bundleID));
  return true;
}

}  // namespace RecordingExclusions
