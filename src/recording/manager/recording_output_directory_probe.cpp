#include "recording/manager/recording_output_directory_access.h"

#include "platform/foundation/folder_bookmark.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/user_defaults.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <atomic>

namespace {

struct ProbeState {
  QMutex mutex;
  QString heldOutputFolder;            // standardized; empty while no access is held
  QString heldPreferredDefaultFolder;  // the same for the preferred default folder
  std::optional<QString> failedWatchPath;
  // The protected folders, looked up once per home (tests move the home around).
  QString protectedKey;
  QStringList protectedFolders;
  std::atomic<bool> accessReady{false};
};

ProbeState& probeState() {
  static ProbeState state;
  return state;
}

QString standardizedProbePath(const QString& path) {
  if (path.isEmpty()) return {};
  return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QFileInfo(path).absoluteFilePath());
}

bool probePathIsAtOrBelow(const QString& path, const QString& folder) {
  if (folder.isEmpty()) return false;
  if (path == folder) return true;
  return path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

QStringList protectedFoldersNow() {
  ProbeState& s = probeState();
  const QString key = qEnvironmentVariable("HOME") + QLatin1Char('\n') + qEnvironmentVariable("XDG_CONFIG_HOME");
  QMutexLocker lock(&s.mutex);
  if (s.protectedKey != key || s.protectedFolders.isEmpty()) {
    s.protectedKey = key;
    s.protectedFolders.clear();
    const QString home = standardizedProbePath(StandardFolders::home());
    // A user folder that is switched off points at the home folder itself; that never makes
    // the whole home private.
    for (const QString& folder : {StandardFolders::downloads(), StandardFolders::desktop(), StandardFolders::documents()}) {
      const QString clean = standardizedProbePath(folder);
      if (!clean.isEmpty() && clean != home && clean != QLatin1String("/")) s.protectedFolders.append(clean);
    }
  }
  return s.protectedFolders;
}

QString heldScopeOf(const UserDefaults& defaults, const QString& key) {
  const auto bookmark = defaults.dataValue(key);
  if (!bookmark || bookmark->isEmpty()) return {};
  const auto resolved = FolderBookmark::resolve(*bookmark);
  if (!resolved || resolved->stale || !FolderBookmark::canAccess(resolved->path, true)) return {};
  return standardizedProbePath(resolved->path);
}

}  // namespace

bool RecordingOutputDirectoryAccess::isProtectedPath(const QString& path) {
  const QString clean = standardizedProbePath(path);
  if (clean.isEmpty()) return false;
  for (const QString& folder : protectedFoldersNow())
    if (probePathIsAtOrBelow(clean, folder)) return true;
  return false;
}

bool RecordingOutputDirectoryAccess::isProbeSafePath(const QString& path) {
  if (!isProtectedPath(path)) return true;
  const QString clean = standardizedProbePath(path);
  ProbeState& s = probeState();
  QMutexLocker lock(&s.mutex);
  return probePathIsAtOrBelow(clean, s.heldOutputFolder) || probePathIsAtOrBelow(clean, s.heldPreferredDefaultFolder);
}

bool RecordingOutputDirectoryAccess::isOutputDirectoryScopeActive() {
  ProbeState& s = probeState();
  QMutexLocker lock(&s.mutex);
  return !s.heldOutputFolder.isEmpty();
}

bool RecordingOutputDirectoryAccess::isConfiguredOutputDirectoryProbeSafe() {
  return isConfiguredOutputDirectoryProbeSafe(UserDefaults::standard());
}

bool RecordingOutputDirectoryAccess::isConfiguredOutputDirectoryProbeSafe(const UserDefaults& defaults) {
  const QString configured = defaults.stringValue(QStringLiteral("RecordingOutputDirectoryPath")).value_or(QString());
  return isProbeSafePath(configured.isEmpty() ? StandardFolders::movies() : configured);
}

void RecordingOutputDirectoryAccess::prepareAtLaunch() {
  prepareAtLaunch(UserDefaults::standard(), NotificationCenter::defaultCenter());
}

void RecordingOutputDirectoryAccess::prepareAtLaunch(const UserDefaults& defaults, NotificationCenter& center) {
  const QString output = heldScopeOf(defaults, QStringLiteral("RecordingOutputDirectoryBookmark"));
  const QString preferred = heldScopeOf(defaults, QStringLiteral("RecordingPreferredDefaultOutputDirectoryBookmark"));
  {
    ProbeState& s = probeState();
    QMutexLocker lock(&s.mutex);
    s.heldOutputFolder = output;
    s.heldPreferredDefaultFolder = preferred;
  }
  if (!output.isEmpty()) qlog(QStringLiteral("[QuilloraTCC] output directory access started path=") + output);
  if (probeState().accessReady.exchange(true)) return;
  center.post(kRecordingOutputDirectoryAccessDidBecomeReady);
}

bool RecordingOutputDirectoryAccess::isAccessReady() { return probeState().accessReady.load(); }

std::optional<QString> RecordingOutputDirectoryAccess::failedWatchPath() {
  ProbeState& s = probeState();
  QMutexLocker lock(&s.mutex);
  return s.failedWatchPath;
}

void RecordingOutputDirectoryAccess::clearFailedWatchPath() {
  ProbeState& s = probeState();
  QMutexLocker lock(&s.mutex);
  s.failedWatchPath.reset();
}

void RecordingOutputDirectoryAccess::noteWatchOpenFailure(const QString& path) {
  {
    ProbeState& s = probeState();
    QMutexLocker lock(&s.mutex);
    if (s.failedWatchPath == path) return;
    s.failedWatchPath = path;
  }
  qlog(QStringLiteral("[QuilloraTCC] output directory watch O_EVTONLY failed (will not retry until path changes) path=") +
       path);
}

void RecordingOutputDirectoryAccess::setHeldAccessForTesting(const QString& outputFolder,
                                                             const QString& preferredDefaultFolder) {
  ProbeState& s = probeState();
  QMutexLocker lock(&s.mutex);
  s.heldOutputFolder = standardizedProbePath(outputFolder);
  s.heldPreferredDefaultFolder = standardizedProbePath(preferredDefaultFolder);
}

void RecordingOutputDirectoryAccess::resetLaunchStateForTesting() {
  ProbeState& s = probeState();
  {
    QMutexLocker lock(&s.mutex);
    s.heldOutputFolder.clear();
    s.heldPreferredDefaultFolder.clear();
    s.failedWatchPath.reset();
  }
  s.accessReady = false;
}
