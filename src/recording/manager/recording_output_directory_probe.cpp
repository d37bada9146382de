#include "recording/manager/recording_output_directory_access.h"

#include "platform/foundation/folder_bookmark.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/output_folder_access.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/user_defaults.h"

#include <QDir>
#include <QFileInfo>

namespace {

OutputFolderAccess& recordingFolderAccess() {
  static OutputFolderAccess access({QStringLiteral("[QuilloraTCC] "), QStringLiteral("RecordingOutputDirectoryBookmark"),
                                    QStringLiteral("RecordingPreferredDefaultOutputDirectoryBookmark")});
  return access;
}

// The recording folders are held only when their bookmark still names the same folder.
QString heldScopeOf(const UserDefaults& defaults, const QString& key) {
  const auto bookmark = defaults.dataValue(key);
  if (!bookmark || bookmark->isEmpty()) return {};
  const auto resolved = FolderBookmark::resolve(*bookmark);
  if (!resolved || resolved->stale || !FolderBookmark::canAccess(resolved->path, true)) return {};
  return OutputFolderAccess::standardizedPath(resolved->path);
}

// The grants of the running application: the folder-path settings clear them, a preferences
// import takes them again from the imported bookmarks.
class StandardRecordingFolderGrants final : public RecordingOutputDirectoryAccess {
 public:
  void clearBookmark() override {
    OutputFolderAccess& access = recordingFolderAccess();
    access.stopAccessing(OutputFolderAccess::Folder::custom, QStringLiteral("clearBookmark"));
    access.setPlainPath(OutputFolderAccess::Folder::custom, std::nullopt);
    UserDefaults::standard().remove(access.profile().bookmarkKey);
    UserDefaults::standard().set(QStringLiteral("RecordingOutputDirectoryRePickNoticeShown"), false);
  }

  void clearPreferredDefaultBookmark() override {
    OutputFolderAccess& access = recordingFolderAccess();
    access.stopAccessing(OutputFolderAccess::Folder::preferredDefault, QStringLiteral("clearPreferredDefaultBookmark"));
    access.setPlainPath(OutputFolderAccess::Folder::preferredDefault, std::nullopt);
    UserDefaults::standard().remove(access.profile().preferredDefaultBookmarkKey);
  }

  void reloadBookmarks(UserDefaults& defaults) override {
    OutputFolderAccess& access = recordingFolderAccess();
    reload(access, defaults, OutputFolderAccess::Folder::custom, access.profile().bookmarkKey,
           QStringLiteral("beginAccess"));
    reload(access, defaults, OutputFolderAccess::Folder::preferredDefault,
           access.profile().preferredDefaultBookmarkKey, QStringLiteral("beginPreferredDefaultAccess"));
  }

 private:
  static void reload(OutputFolderAccess& access, UserDefaults& defaults, OutputFolderAccess::Folder folder,
                     const QString& key, const QString& operation) {
    const auto bookmark = defaults.dataValue(key);
    if (!bookmark) return;
    access.stopAccessing(folder, QStringLiteral("reloadBookmarks"));
    access.setPlainPath(folder, std::nullopt);
    access.beginAccess(folder, defaults, *bookmark, operation);
  }
};

}  // namespace

RecordingOutputDirectoryAccess& RecordingOutputDirectoryAccess::standard() {
  static StandardRecordingFolderGrants grants;
  return grants;
}

bool RecordingOutputDirectoryAccess::isProtectedPath(const QString& path) {
  return recordingFolderAccess().isProtectedPath(path);
}

bool RecordingOutputDirectoryAccess::isProbeSafePath(const QString& path) {
  return recordingFolderAccess().isProbeSafePath(path);
}

bool RecordingOutputDirectoryAccess::isOutputDirectoryScopeActive() {
  return recordingFolderAccess().isAccessing(OutputFolderAccess::Folder::custom);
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
  OutputFolderAccess& access = recordingFolderAccess();
  const QString output = heldScopeOf(defaults, access.profile().bookmarkKey);
  const QString preferred = heldScopeOf(defaults, access.profile().preferredDefaultBookmarkKey);
  access.setAccessed(OutputFolderAccess::Folder::custom, output);
  access.setAccessed(OutputFolderAccess::Folder::preferredDefault, preferred);
  if (!output.isEmpty()) access.log(QStringLiteral("output directory access started path=") + output);
  if (access.markAccessReady()) return;
  center.post(kRecordingOutputDirectoryAccessDidBecomeReady);
}

bool RecordingOutputDirectoryAccess::isAccessReady() { return recordingFolderAccess().isAccessReady(); }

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
  recordingFolderAccess().setAccessed(OutputFolderAccess::Folder::custom, outputFolder);
  recordingFolderAccess().setAccessed(OutputFolderAccess::Folder::preferredDefault, preferredDefaultFolder);
}

void RecordingOutputDirectoryAccess::resetLaunchStateForTesting() { recordingFolderAccess().resetForTesting(); }
