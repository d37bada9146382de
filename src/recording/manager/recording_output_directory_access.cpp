#include "recording/manager/recording_output_directory_access.h"

#include "platform/foundation/folder_bookmark.h"
#include "platform/foundation/log.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/user_defaults.h"

#include <QDir>
#include <QFileInfo>

QString RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL() {
  return resolvedOutputDirectoryURL(UserDefaults::standard());
}

QString RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL(const UserDefaults& defaults) {
  const auto bookmark = defaults.dataValue(QStringLiteral("RecordingOutputDirectoryBookmark"));
  if (bookmark && !bookmark->isEmpty()) {
    const auto resolved = FolderBookmark::resolve(*bookmark);
    if (resolved && !resolved->stale && FolderBookmark::canAccess(resolved->path, true)) return resolved->path;
    qlog(QStringLiteral("[QuilloraTCC] Output folder bookmark is not usable; falling back to the stored path"));
  }
  const QString stored = defaults.stringValue(QStringLiteral("RecordingOutputDirectoryPath")).value_or(QString());
  if (!stored.isEmpty()) {
    if (QFileInfo(stored).isDir()) return QDir::cleanPath(stored);
    qlog(QStringLiteral("[QuilloraTCC] Stored output folder is missing; falling back to Movies: ") + stored);
  }
  const QString movies = StandardFolders::movies();
  QDir().mkpath(movies);
  return movies;
}
