#include "archiver/engine/archive_file_helpers.h"

#include "platform/foundation/standard_folders.h"

#include <QDirIterator>
#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// lstat: a link is looked at as itself, never as what it points to.
bool archiverLstat(const QString& path, struct stat& info) {
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

}  // namespace

qint64 itemByteSize(const QString& path) {
  struct stat info {};
  if (path.isEmpty() || !archiverLstat(path, info)) return 0;
  if (S_ISREG(info.st_mode)) return qint64(info.st_size);
  if (!S_ISDIR(info.st_mode)) return 0;

  qint64 total = 0;
  // QDirIterator does not descend through links to folders unless asked to.
  QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    struct stat entry {};
    if (!archiverLstat(it.next(), entry)) continue;
    if (S_ISREG(entry.st_mode)) total += qint64(entry.st_size);
  }
  return total;
}

std::optional<QString> userDesktopDirectory() {
  const QString desktop = StandardFolders::desktop();
  if (desktop.isEmpty()) return std::nullopt;
  return desktop;
}

QString archiveBaseName(const QString& fileName) {
  static const char* const suffixes[] = {".tar.gz", ".tar.bz2", ".tar.xz", ".tar.zst", ".tgz", ".tbz2",
                                         ".txz",    ".tzst",    ".tar",    ".zip",     ".7z"};
  QString name = fileName.trimmed();
  const QString lower = name.toLower();
  for (const char* suffix : suffixes) {
    const QLatin1String ending(suffix);
    if (lower.endsWith(ending)) {
      name = dropLastCharacters(name, ending.size());
      break;
    }
  }
  static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
  name.removeIf([](QChar c) { return forbidden.contains(c); });
  return name.left(200);
}

QString dropLastCharacters(const QString& text, qsizetype count) {
  if (count <= 0) return text;
  if (count >= text.size()) return {};
  return text.left(text.size() - count);
}

namespace {

// The names inside an open folder, read through a duplicate so the descriptor stays usable.
QList<QByteArray> helperEntryNames(int folderFd) {
  QList<QByteArray> names;
  const int copy = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return names;
  DIR* dir = ::fdopendir(copy);
  if (!dir) {
    ::close(copy);
    return names;
  }
  ::rewinddir(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const QByteArray name(entry->d_name);
    if (name != "." && name != "..") names.append(name);
  }
  ::closedir(dir);
  return names;
}

void helperRemoveContents(int folderFd) {
  for (const QByteArray& name : helperEntryNames(folderFd)) {
    struct stat info {};
    if (::fstatat(folderFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(info.st_mode)) archiverRemoveTreeAt(folderFd, name);
    else ::unlinkat(folderFd, name.constData(), 0);
  }
}

}  // namespace

bool archiverRemoveTreeAt(int parentFd, const QByteArray& name) {
  struct stat info {};
  if (::fstatat(parentFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISDIR(info.st_mode)) return false;
  const int folder = ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder >= 0) {
    if ((info.st_mode & S_IRWXU) != S_IRWXU) ::fchmod(folder, (info.st_mode & 07777) | S_IRWXU);
    helperRemoveContents(folder);
    ::close(folder);
  }
  return ::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) == 0;
}
