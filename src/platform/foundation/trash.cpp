#include "platform/foundation/trash.h"

#include "platform/foundation/standard_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::optional<dev_t> deviceOfPath(const QString& path) {
  struct stat st{};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
  return st.st_dev;
}

// The mount point holding `folder`: the last ancestor on the same device.
QString volumeTopOf(const QString& folder, dev_t device) {
  QString top = QDir::cleanPath(folder);
  while (top != QLatin1String("/")) {
    const QString parent = QFileInfo(top).absolutePath();
    const auto parentDevice = deviceOfPath(parent);
    if (!parentDevice || *parentDevice != device) break;
    top = parent;
  }
  return top;
}

}  // namespace

namespace Trash {

bool moveToTrash(const QString& path, QString* trashedPath, QString* error) {
  if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink()) {
    if (error) *error = QStringLiteral("No such file");
    return false;
  }
  // Qt implements the freedesktop trash on Linux, including the per-volume trash folders and
  // the .trashinfo record with the original path and deletion date.
  QString newPath;
  QFile file(path);
  if (!file.moveToTrash()) {
    if (error) *error = file.errorString().isEmpty() ? QStringLiteral("Could not move to Trash") : file.errorString();
    return false;
  }
  newPath = file.fileName();
  if (trashedPath) *trashedPath = newPath;
  return true;
}

QString homeTrashFolder() { return QDir::cleanPath(StandardFolders::applicationSupport() + QStringLiteral("/Trash")); }

bool isPathInTrash(const QString& path) {
  const QString home = homeTrashFolder();
  if (path == home || path.startsWith(home + QLatin1Char('/'))) return true;
  const QString uid = QString::number(::getuid());
  return path.contains(QStringLiteral("/.Trash-") + uid + QLatin1Char('/')) ||
         path.contains(QStringLiteral("/.Trash/") + uid + QLatin1Char('/'));
}

QStringList filesFolders(const QString& forPath) {
  QStringList folders;
  const QString homeFiles = homeTrashFolder() + QStringLiteral("/files");
  if (QFileInfo(homeFiles).isDir()) folders.append(homeFiles);
  const auto device = deviceOfPath(forPath);
  const auto homeDevice = deviceOfPath(StandardFolders::applicationSupport());
  if (!device || (homeDevice && *homeDevice == *device)) return folders;
  const QString top = volumeTopOf(forPath, *device);
  const QString uid = QString::number(::getuid());
  for (const QString& candidate : {top + QStringLiteral("/.Trash/") + uid + QStringLiteral("/files"),
                                   top + QStringLiteral("/.Trash-") + uid + QStringLiteral("/files")}) {
    const QString clean = QDir::cleanPath(candidate);
    if (QFileInfo(clean).isDir()) folders.append(clean);
  }
  return folders;
}

}  // namespace Trash
