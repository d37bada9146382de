#pragma once

#include "capture_targets/app_info.h"

#include <QList>
#include <QString>
#include <QStringList>

class AppSettings;
class ExclusionModel;
class RecordingManager;

// The edits of the two exclusion lists. Each list is a pair of sets of application identifiers:
// every added application (the editor's rows) and the switched-on subset (the ones actually left
// out). Every edit assigns whole sets through the settings object, which stores them and posts the
// switched-on set's notification; adding puts an application into both sets, removing and
// clearing take it out of both, a switch acts on the switched-on set alone.

// The window-capture list ("AllAddedApps", "ExcludedAppsFromWindowCapture"): windows of the
// switched-on applications are neither offered nor captured in Window Mode. Works at all times.
namespace WindowCaptureExclusions {
// The rows: every added identifier resolved against the model's running applications, by name.
QList<AppInfo> addedApps(const AppSettings& settings, const ExclusionModel& model);
// The removal list: the switched-on identifiers, resolved and ordered the same way.
QList<AppInfo> excludedApps(const AppSettings& settings, const ExclusionModel& model);
bool isExcluded(const AppSettings& settings, const QString& bundleID);
void setExcluded(AppSettings& settings, const QString& bundleID, bool excluded);
void addApplication(AppSettings& settings, const QString& bundleID);
void clearAll(AppSettings& settings);
void remove(AppSettings& settings, const QString& bundleID);
}  // namespace WindowCaptureExclusions

// The recording list ("AllAddedAppsForMobilityCoreRecording", "ExcludedAppsFromMobilityCoreRecording"):
// applications left out of MobilityCore and AppCore recordings. Under any other engine the lists
// read empty and nothing is written; while a recording runs nothing can be removed or cleared.
namespace RecordingExclusions {
bool engineSupportsExclusions(const AppSettings& settings);  // "sc" or "appcore"
// The manager's isRecording, or its MobilityCore engine recording.
bool isRecordingActive(const RecordingManager& manager);
QList<AppInfo> addedApps(const AppSettings& settings, const ExclusionModel& model);
QStringList excludedBundleIDs(const AppSettings& settings);
QList<AppInfo> excludedApps(const AppSettings& settings, const ExclusionModel& model);
bool isExcluded(const AppSettings& settings, const QString& bundleID);
void setExcluded(AppSettings& settings, const QString& bundleID, bool excluded);
void addApplication(AppSettings& settings, const QString& bundleID);
// Both sets emptied; refused (false, nothing written) under another engine or while recording.
bool clearAll(AppSettings& settings, const RecordingManager& manager);
// One application taken out of both sets; refused under the same conditions.
bool confirmRemoval(AppSettings& settings, const RecordingManager& manager, const QString& bundleID);
}  // namespace RecordingExclusions
