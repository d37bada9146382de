#include "settings/store/recording_output_directory_access.h"

#include "platform/foundation/alert_presenter.h"
#include "platform/foundation/folder_bookmark.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/output_folder_access.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/user_defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <atomic>

namespace {

using RecordingFolder = OutputFolderAccess::Folder;
const QString kRecordingCustomPathKey = QStringLiteral("RecordingOutputDirectoryPath");
const QString kRecordingPreferredPathKey = QStringLiteral("RecordingPreferredDefaultOutputDirectoryPath");
const QString kRecordingRePickShownKey = QStringLiteral("RecordingOutputDirectoryRePickNoticeShown");

OutputFolderAccess& recordingFolderAccess() {
  static OutputFolderAccess access({QStringLiteral("[QuilloraTCC] "), QStringLiteral("RecordingOutputDirectoryBookmark"),
                                    QStringLiteral("RecordingPreferredDefaultOutputDirectoryBookmark")});
  return access;
}

// The defaults the launch used (tests launch over a scratch domain), and the alert's hook.
struct RecordingFolderProcessState {
  QMutex mutex;
  UserDefaults* defaults = nullptr;
  std::function<void()> openSaveLocation;
};

RecordingFolderProcessState& recordingFolderState() {
  static RecordingFolderProcessState state;
  return state;
}

UserDefaults& recordingFolderDefaults() {
  RecordingFolderProcessState& state = recordingFolderState();
  QMutexLocker lock(&state.mutex);
  return state.defaults ? *state.defaults : UserDefaults::standard();
}

std::optional<QString> recordingSettingPath(const UserDefaults& defaults, const QString& key) {
  const QString path = defaults.stringValue(key).value_or(QString());
  if (path.isEmpty()) return std::nullopt;
  return path;
}

bool recordingFolderExists(const QString& path) { return QFileInfo(path).isDir(); }

// A bookmark whose folder was moved or replaced grants nothing here: the item at the stored path
// is another folder, and the stored path rules decide about it.
bool beginRecordingFolderAccess(RecordingFolder folder, const QByteArray& bookmark, const QString& operation) {
  OutputFolderAccess& access = recordingFolderAccess();
  const auto resolved = FolderBookmark::resolve(bookmark);
  if (resolved && resolved->stale) {
    access.log(operation + QStringLiteral(" bookmark stale, not following the moved folder"), resolved->path);
    return false;
  }
  return access.beginAccess(folder, recordingFolderDefaults(), bookmark, operation);
}

QString moviesFolder() {
  const QString movies = StandardFolders::movies();
  QDir().mkpath(movies);
  return movies;
}

// The shared rule of both folders: the held folder when it exists; a protected folder without a
// held access is never touched; an unprotected one by its plain path; else the fallback, worked
// out first by the caller.
QString resolveWithFallback(RecordingFolder folder, const std::optional<QString>& setting, const QString& fallback) {
  OutputFolderAccess& access = recordingFolderAccess();
  if (!setting) return fallback;
  const bool accessing = access.isAccessing(folder);
  const std::optional<QString> scoped = access.scopedPath(folder);
  if (accessing && scoped) {
    if (!access.isProbeSafePath(*scoped)) {
      access.log(QStringLiteral("resolveDirectoryURL scoped path not probe-safe, using fallback"), *scoped);
      return fallback;
    }
    if (recordingFolderExists(*scoped)) return *scoped;
  }
  if (access.isProtectedPath(*setting) && !accessing) {
    access.log(QStringLiteral("resolveDirectoryURL protected path without scope, using fallback"), *setting);
    return fallback;
  }
  if (access.isProbeSafePath(*setting))
    return recordingFolderExists(*setting) ? OutputFolderAccess::standardizedPath(*setting) : fallback;
  access.log(QStringLiteral("resolveDirectoryURL path not probe-safe, using fallback"), *setting);
  return fallback;
}

void presentRePickAlert() {
  std::function<void()> open;
  {
    RecordingFolderProcessState& state = recordingFolderState();
    QMutexLocker lock(&state.mutex);
    open = state.openSaveLocation;
  }
  AlertRequest alert;
  alert.style = AlertRequest::Style::informational;
  alert.title = QStringLiteral("Save Folder Access Needed");
  alert.message = QStringLiteral(
      "Quillora needs you to choose your save folder again so Quillora can use it after a restart.\n\n"
      "Open Settings → Save Location and click “Choose Folder…”, then select the same folder.");
  alert.buttons = {QStringLiteral("Open Save Location"), QStringLiteral("Later")};
  alert.defaultButton = 0;
  alert.cancelButton = 1;
  AlertPresenter::current().present(alert, [open](int button) {
    if (button == 0 && open) open();
  });
}

void showRePickNoticeIfNeeded(UserDefaults& defaults, const QString& path) {
  if (!recordingFolderAccess().isProtectedPath(path) || recordingFolderAccess().isAccessing(RecordingFolder::custom))
    return;
  if (defaults.boolOr(kRecordingRePickShownKey, false)) return;
  // Marked first: a launch that ends before the alert appears does not show it twice.
  defaults.set(kRecordingRePickShownKey, true);
  if (auto* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, [] { presentRePickAlert(); }, Qt::QueuedConnection);
}

void persistFolderBookmark(RecordingFolder folder, const QString& path, const QString& operation) {
  OutputFolderAccess& access = recordingFolderAccess();
  UserDefaults& defaults = recordingFolderDefaults();
  const bool custom = folder == RecordingFolder::custom;
  const QString key = custom ? access.profile().bookmarkKey : access.profile().preferredDefaultBookmarkKey;
  access.stopAccessing(folder, custom ? QStringLiteral("stopAccessingScope")
                                      : QStringLiteral("stopAccessingPreferredDefaultScope"));
  if (custom) access.clearFailedWatchPath();
  access.refreshProtectedFolders();
  const QByteArray bookmark = FolderBookmark::create(path);
  if (bookmark.isEmpty()) {
    defaults.remove(key);
    access.log(operation + QStringLiteral(" failed: the folder cannot be read"), path);
    return;
  }
  defaults.set(key, bookmark);
  if (custom) defaults.set(kRecordingRePickShownKey, false);
  beginRecordingFolderAccess(folder, bookmark,
                             custom ? QStringLiteral("beginAccess") : QStringLiteral("beginPreferredDefaultAccess"));
  access.log(operation + QStringLiteral(" saved and began access"), path);
}

// The grants of the running application: the folder-path settings clear them, a preferences
// import takes them again from the imported bookmarks.
class StandardRecordingFolderGrants final : public RecordingOutputDirectoryAccess {
 public:
  void clearBookmark() override {
    OutputFolderAccess& access = recordingFolderAccess();
    UserDefaults& defaults = recordingFolderDefaults();
    stopAccessingScope();
    access.setPlainPath(RecordingFolder::custom, std::nullopt);
    access.clearFailedWatchPath();
    defaults.remove(access.profile().bookmarkKey);
    defaults.set(kRecordingRePickShownKey, false);
    restorePreferredDefaultAccessIfNeeded();
    access.log(QStringLiteral("clearBookmark"));
  }

  void clearPreferredDefaultBookmark() override {
    OutputFolderAccess& access = recordingFolderAccess();
    stopAccessingPreferredDefaultScope();
    access.setPlainPath(RecordingFolder::preferredDefault, std::nullopt);
    recordingFolderDefaults().remove(access.profile().preferredDefaultBookmarkKey);
    access.log(QStringLiteral("clearPreferredDefaultBookmark"));
  }

  void reloadBookmarks(UserDefaults& imported) override {
    OutputFolderAccess& access = recordingFolderAccess();
    if (const auto data = imported.dataValue(access.profile().bookmarkKey)) {
      stopAccessingScope();
      access.setPlainPath(RecordingFolder::custom, std::nullopt);
      beginAccess(*data);
    }
    if (const auto data = imported.dataValue(access.profile().preferredDefaultBookmarkKey)) {
      stopAccessingPreferredDefaultScope();
      access.setPlainPath(RecordingFolder::preferredDefault, std::nullopt);
      beginPreferredDefaultAccess(*data);
    }
  }
};

}  // namespace

RecordingOutputDirectoryAccess& RecordingOutputDirectoryAccess::standard() {
  static StandardRecordingFolderGrants grants;
  return grants;
}

QString RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL() {
  return resolvedOutputDirectoryURL(recordingFolderDefaults());
}

QString RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL(const UserDefaults& defaults) {
  const auto custom = recordingSettingPath(defaults, kRecordingCustomPathKey);
  if (!custom) return resolveDirectoryURL(defaults);
  // The fallback first, so that its log lines appear on every call.
  const QString fallback = resolveDirectoryURL(defaults);
  return resolveWithFallback(RecordingFolder::custom, custom, fallback);
}

QString RecordingOutputDirectoryAccess::resolveDirectoryURL() { return resolveDirectoryURL(recordingFolderDefaults()); }

QString RecordingOutputDirectoryAccess::resolveDirectoryURL(const UserDefaults& defaults) {
  const QString movies = moviesFolder();
  return resolveWithFallback(RecordingFolder::preferredDefault, recordingSettingPath(defaults, kRecordingPreferredPathKey),
                             movies);
}

QString RecordingOutputDirectoryAccess::existingOutputDirectoryURL() {
  const UserDefaults& defaults = recordingFolderDefaults();
  const QString fallback = resolveWithFallback(RecordingFolder::preferredDefault,
                                               recordingSettingPath(defaults, kRecordingPreferredPathKey),
                                               StandardFolders::movies());
  const auto custom = recordingSettingPath(defaults, kRecordingCustomPathKey);
  const QString folder = custom ? resolveWithFallback(RecordingFolder::custom, custom, fallback) : fallback;
  return recordingFolderExists(folder) ? folder : QString();
}

QString RecordingOutputDirectoryAccess::currentOutputDirectoryPath() {
  return recordingSettingPath(recordingFolderDefaults(), kRecordingCustomPathKey).value_or(defaultOutputDirectoryPath());
}

QString RecordingOutputDirectoryAccess::defaultOutputDirectoryPath() {
  return recordingSettingPath(recordingFolderDefaults(), kRecordingPreferredPathKey).value_or(StandardFolders::movies());
}

bool RecordingOutputDirectoryAccess::isProtectedPath(const QString& path) {
  return recordingFolderAccess().isProtectedPath(path);
}

bool RecordingOutputDirectoryAccess::isProbeSafePath(const QString& path) {
  return recordingFolderAccess().isProbeSafePath(path);
}

bool RecordingOutputDirectoryAccess::isOutputDirectoryScopeActive() {
  return recordingFolderAccess().isAccessing(RecordingFolder::custom);
}

bool RecordingOutputDirectoryAccess::isPreferredDefaultScopeActive() {
  return recordingFolderAccess().isAccessing(RecordingFolder::preferredDefault);
}

std::optional<QString> RecordingOutputDirectoryAccess::scopedURL() {
  return recordingFolderAccess().scopedPath(RecordingFolder::custom);
}

std::optional<QString> RecordingOutputDirectoryAccess::preferredDefaultScopedURL() {
  return recordingFolderAccess().scopedPath(RecordingFolder::preferredDefault);
}

bool RecordingOutputDirectoryAccess::isConfiguredOutputDirectoryProbeSafe() {
  return isConfiguredOutputDirectoryProbeSafe(recordingFolderDefaults());
}

bool RecordingOutputDirectoryAccess::isConfiguredOutputDirectoryProbeSafe(const UserDefaults& defaults) {
  if (const auto custom = recordingSettingPath(defaults, kRecordingCustomPathKey)) return isProbeSafePath(*custom);
  return isProbeSafePath(resolveDirectoryURL(defaults));
}

void RecordingOutputDirectoryAccess::persistBookmark(const QString& folder) {
  persistFolderBookmark(RecordingFolder::custom, folder, QStringLiteral("persistBookmark"));
}

void RecordingOutputDirectoryAccess::persistPreferredDefaultBookmark(const QString& folder) {
  persistFolderBookmark(RecordingFolder::preferredDefault, folder, QStringLiteral("persistPreferredDefaultBookmark"));
}

bool RecordingOutputDirectoryAccess::beginAccess(const QByteArray& bookmark) {
  return beginRecordingFolderAccess(RecordingFolder::custom, bookmark, QStringLiteral("beginAccess"));
}

bool RecordingOutputDirectoryAccess::beginPreferredDefaultAccess(const QByteArray& bookmark) {
  return beginRecordingFolderAccess(RecordingFolder::preferredDefault, bookmark,
                                    QStringLiteral("beginPreferredDefaultAccess"));
}

void RecordingOutputDirectoryAccess::stopAccessingScope() {
  recordingFolderAccess().stopAccessing(RecordingFolder::custom, QStringLiteral("stopAccessingScope"));
}

void RecordingOutputDirectoryAccess::stopAccessingPreferredDefaultScope() {
  recordingFolderAccess().stopAccessing(RecordingFolder::preferredDefault,
                                        QStringLiteral("stopAccessingPreferredDefaultScope"));
}

void RecordingOutputDirectoryAccess::restorePreferredDefaultAccessIfNeeded() {
  OutputFolderAccess& access = recordingFolderAccess();
  UserDefaults& defaults = recordingFolderDefaults();
  stopAccessingPreferredDefaultScope();
  access.setPlainPath(RecordingFolder::preferredDefault, std::nullopt);
  const auto preferred = recordingSettingPath(defaults, kRecordingPreferredPathKey);
  if (!preferred) return;
  const auto bookmark = defaults.dataValue(access.profile().preferredDefaultBookmarkKey);
  if (bookmark && !bookmark->isEmpty() && beginPreferredDefaultAccess(*bookmark)) {
    access.log(QStringLiteral("restorePreferredDefaultAccessIfNeeded restored bookmark"), preferredDefaultScopedURL());
    return;
  }
  access.setPlainPath(RecordingFolder::preferredDefault, *preferred);
  access.log(isProtectedPath(*preferred)
                 ? QStringLiteral("restorePreferredDefaultAccessIfNeeded protected path without valid bookmark")
                 : QStringLiteral("restorePreferredDefaultAccessIfNeeded non-protected path (no bookmark required)"),
             *preferred);
}

void RecordingOutputDirectoryAccess::prepareAtLaunch() {
  prepareAtLaunch(UserDefaults::standard(), NotificationCenter::defaultCenter());
}

void RecordingOutputDirectoryAccess::prepareAtLaunch(UserDefaults& defaults, NotificationCenter& center) {
  {
    RecordingFolderProcessState& state = recordingFolderState();
    QMutexLocker lock(&state.mutex);
    state.defaults = &defaults;
  }
  OutputFolderAccess& access = recordingFolderAccess();
  access.log(QStringLiteral("prepareAtLaunch begin"));
  stopAccessingScope();
  stopAccessingPreferredDefaultScope();
  access.refreshProtectedFolders();
  const auto custom = recordingSettingPath(defaults, kRecordingCustomPathKey);
  std::optional<QString> rePick;
  if (!custom) {
    access.setPlainPath(RecordingFolder::custom, std::nullopt);
    restorePreferredDefaultAccessIfNeeded();
    access.log(QStringLiteral("prepareAtLaunch using preferred default or Movies (no custom path)"));
  } else if (const auto bookmark = defaults.dataValue(access.profile().bookmarkKey);
             bookmark && !bookmark->isEmpty() && beginAccess(*bookmark)) {
    access.log(QStringLiteral("prepareAtLaunch restored bookmark"), scopedURL());
  } else if (isProtectedPath(*custom)) {
    access.log(QStringLiteral("prepareAtLaunch protected path without valid bookmark"), *custom);
    access.setPlainPath(RecordingFolder::custom, *custom);
    rePick = *custom;
  } else {
    access.setPlainPath(RecordingFolder::custom, *custom);
    access.log(QStringLiteral("prepareAtLaunch non-protected custom path (no bookmark required)"), *custom);
  }
  // Announced once per process, with the access already marked ready.
  if (!access.markAccessReady()) center.post(kRecordingOutputDirectoryAccessDidBecomeReady);
  if (rePick) showRePickNoticeIfNeeded(defaults, *rePick);
}

bool RecordingOutputDirectoryAccess::isAccessReady() { return recordingFolderAccess().isAccessReady(); }

void RecordingOutputDirectoryAccess::stopAtTerminate() {
  recordingFolderAccess().log(QStringLiteral("stopAtTerminate"));
  stopAccessingScope();
  stopAccessingPreferredDefaultScope();
}

void RecordingOutputDirectoryAccess::setOpenSaveLocation(std::function<void()> open) {
  RecordingFolderProcessState& state = recordingFolderState();
  QMutexLocker lock(&state.mutex);
  state.openSaveLocation = std::move(open);
}

std::optional<QString> RecordingOutputDirectoryAccess::failedWatchPath() {
  return recordingFolderAccess().failedWatchPath();
}

void RecordingOutputDirectoryAccess::clearFailedWatchPath() { recordingFolderAccess().clearFailedWatchPath(); }

void RecordingOutputDirectoryAccess::noteWatchOpenFailure(const QString& path) {
  if (!recordingFolderAccess().noteWatchOpenFailure(path)) return;
  recordingFolderAccess().log(
      QStringLiteral("output directory watch O_EVTONLY failed (will not retry until path changes)"), path);
}

void RecordingOutputDirectoryAccess::setHeldAccessForTesting(const QString& outputFolder,
                                                             const QString& preferredDefaultFolder) {
  recordingFolderAccess().setAccessed(RecordingFolder::custom, outputFolder);
  recordingFolderAccess().setAccessed(RecordingFolder::preferredDefault, preferredDefaultFolder);
}

void RecordingOutputDirectoryAccess::resetLaunchStateForTesting() {
  recordingFolderAccess().resetForTesting();
  RecordingFolderProcessState& state = recordingFolderState();
  QMutexLocker lock(&state.mutex);
  state.defaults = nullptr;
}
