#include "archiver/engine/archiver_extraction_staging.h"

#include "archiver/engine/archive_file_helpers.h"
#include "platform/foundation/log.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <optional>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString stagingErrno(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The names inside an open folder, read through a duplicate so the descriptor stays usable.
QList<QByteArray> stagingEntryNames(int folderFd) {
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

int stagingOpenFolderAt(int parentFd, const QByteArray& name) {
  return ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

QString stagingJoinRelative(const QString& parent, const QByteArray& name) {
  const QString decoded = QFile::decodeName(name);
  return parent.isEmpty() ? decoded : parent + QLatin1Char('/') + decoded;
}

class StagingPlacer {
 public:
  StagingPlacer(bool replace, ArchiverExtractionStaging::Placement& result) : m_replace(replace), m_result(result) {}

  void placeFolder(int fromFd, int toFd, const QString& relative) {
    for (const QByteArray& name : stagingEntryNames(fromFd)) placeEntry(fromFd, toFd, name, stagingJoinRelative(relative, name));
  }

 private:
  void placeEntry(int fromFd, int toFd, const QByteArray& name, const QString& relative) {
    struct stat source {};
    if (::fstatat(fromFd, name.constData(), &source, AT_SYMLINK_NOFOLLOW) != 0) return;
    const bool sourceIsFolder = S_ISDIR(source.st_mode);
    // Moving a folder to a new parent needs write access to the folder itself; an archived
    // read-only folder gets it for the move and its own mode back afterwards.
    int sourceFolderFd = -1;
    if (sourceIsFolder) {
      sourceFolderFd = stagingOpenFolderAt(fromFd, name);
      if (sourceFolderFd >= 0 && (source.st_mode & S_IRWXU) != S_IRWXU) ::fchmod(sourceFolderFd, (source.st_mode & 07777) | S_IRWXU);
    }
    const auto restoreMode = [&] {
      if (sourceFolderFd < 0) return;
      ::fchmod(sourceFolderFd, source.st_mode & 07777);
      ::close(sourceFolderFd);
      sourceFolderFd = -1;
    };

    if (::renameat2(fromFd, name.constData(), toFd, name.constData(), RENAME_NOREPLACE) == 0) {
      ++m_result.placed;
      restoreMode();
      return;
    }
    const int moveError = errno;
    if (moveError != EEXIST) {
      restoreMode();
      fail(relative, stagingErrno(moveError));
      return;
    }

    struct stat existing {};
    if (::fstatat(toFd, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
      restoreMode();
      fail(relative, stagingErrno(errno));
      return;
    }
    if (sourceIsFolder && S_ISDIR(existing.st_mode)) {
      // Both are real folders: merge entry by entry. The existing folder is opened without
      // following a link, so a link swapped in meanwhile is refused, not followed.
      const int targetFd = stagingOpenFolderAt(toFd, name);
      if (targetFd < 0 || sourceFolderFd < 0) {
        if (targetFd >= 0) ::close(targetFd);
        restoreMode();
        fail(relative, stagingErrno(errno));
        return;
      }
      placeFolder(sourceFolderFd, targetFd, relative);
      ::close(targetFd);
      restoreMode();
      return;
    }
    restoreMode();
    if (!sourceIsFolder && S_ISREG(existing.st_mode) && m_replace) {
      // renameat replaces only the name it is given: an existing file, never what a link points to.
      if (::renameat(fromFd, name.constData(), toFd, name.constData()) == 0) {
        ++m_result.placed;
        return;
      }
      fail(relative, stagingErrno(errno));
      return;
    }
    m_result.kept.append(relative);
    qlog(QStringLiteral("📦 Archiver: kept the existing %1 (%2)")
             .arg(relative, S_ISLNK(existing.st_mode)  ? QStringLiteral("a link, never followed")
                            : S_ISDIR(existing.st_mode) ? QStringLiteral("a folder")
                                                        : QStringLiteral("not replaced")));
  }

  void fail(const QString& relative, const QString& reason) {
    m_result.failed.append(relative + QStringLiteral(": ") + reason);
    qlog(QStringLiteral("⚠️ Archiver: could not place %1: %2").arg(relative, reason));
  }

  const bool m_replace;
  ArchiverExtractionStaging::Placement& m_result;
};

}  // namespace

std::unique_ptr<ArchiverExtractionStaging> ArchiverExtractionStaging::prepare(const QString& destination, QString* error) {
  const QString folder = QDir::cleanPath(QDir(destination).absolutePath());
  const bool existed = QFileInfo::exists(folder);
  if (!QDir().mkpath(folder)) {
    if (error) *error = QStringLiteral("Could not create the folder %1.").arg(folder);
    return nullptr;
  }
  // The destination the user chose may itself be a link to a folder; everything below it is
  // reached through this descriptor only.
  const int destinationFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (destinationFd < 0) {
    if (error) *error = QStringLiteral("The destination %1 is not a folder.").arg(folder);
    return nullptr;
  }
  QByteArray pattern = QFile::encodeName(folder + QStringLiteral("/.quillora-extract-XXXXXX"));
  if (!::mkdtemp(pattern.data())) {
    if (error) *error = QStringLiteral("Could not prepare %1: %2").arg(folder, stagingErrno(errno));
    ::close(destinationFd);
    return nullptr;
  }
  const QByteArray stagingName = pattern.mid(pattern.lastIndexOf('/') + 1);
  const int stagingFd = stagingOpenFolderAt(destinationFd, stagingName);
  if (stagingFd < 0) {
    if (error) *error = QStringLiteral("Could not prepare %1: %2").arg(folder, stagingErrno(errno));
    ::unlinkat(destinationFd, stagingName.constData(), AT_REMOVEDIR);
    ::close(destinationFd);
    return nullptr;
  }
  auto staging = std::unique_ptr<ArchiverExtractionStaging>(
      new ArchiverExtractionStaging(folder, QFile::decodeName(pattern), destinationFd, stagingFd, !existed));
  staging->m_record = ArchiverStagingRegistry::record(staging->m_stagingPath);
  return staging;
}

ArchiverExtractionStaging::~ArchiverExtractionStaging() {
  if (m_stagingFd >= 0) ::close(m_stagingFd);
  if (m_destinationFd >= 0) {
    archiverRemoveTreeAt(m_destinationFd, QFile::encodeName(m_stagingPath.mid(m_stagingPath.lastIndexOf(QLatin1Char('/')) + 1)));
    ::close(m_destinationFd);
  }
}

ArchiverExtractionStaging::Placement ArchiverExtractionStaging::place(bool replaceExistingFiles) {
  Placement result;
  StagingPlacer(replaceExistingFiles, result).placeFolder(m_stagingFd, m_destinationFd, QString());
  return result;
}

namespace {

// The components of a path inside the private folder; none for a path that could leave it.
std::optional<QList<QByteArray>> stagingComponents(const QString& relativePath) {
  QList<QByteArray> components;
  for (const QString& part : relativePath.split(QLatin1Char('/'))) {
    if (part.isEmpty() || part == QLatin1String(".")) continue;
    if (part == QLatin1String("..")) return std::nullopt;
    components.append(QFile::encodeName(part));
  }
  if (components.isEmpty()) return std::nullopt;
  return components;
}

}  // namespace

bool ArchiverExtractionStaging::removeEntry(const QString& relativePath) {
  const std::optional<QList<QByteArray>> components = stagingComponents(relativePath);
  if (!components) return false;
  int folder = ::fcntl(m_stagingFd, F_DUPFD_CLOEXEC, 0);
  for (qsizetype i = 0; folder >= 0 && i + 1 < components->size(); ++i) {
    const int next = stagingOpenFolderAt(folder, components->at(i));
    ::close(folder);
    // A folder on the way that is missing, a file or a link: nothing of that name below it.
    if (next < 0) return errno == ENOENT || errno == ENOTDIR || errno == ELOOP;
    folder = next;
  }
  if (folder < 0) return false;
  struct stat entry {};
  const QByteArray& name = components->last();
  const bool removed = ::fstatat(folder, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0 ? errno == ENOENT
                       : S_ISDIR(entry.st_mode) ? archiverRemoveTreeAt(folder, name)
                                                : ::unlinkat(folder, name.constData(), 0) == 0;
  ::close(folder);
  return removed;
}

bool ArchiverExtractionStaging::holds(const QString& relativePath) const {
  const std::optional<QList<QByteArray>> components = stagingComponents(relativePath);
  if (!components) return false;
  int folder = ::fcntl(m_stagingFd, F_DUPFD_CLOEXEC, 0);
  for (qsizetype i = 0; folder >= 0 && i + 1 < components->size(); ++i) {
    const int next = stagingOpenFolderAt(folder, components->at(i));
    ::close(folder);
    folder = next;
  }
  if (folder < 0) return false;
  struct stat entry {};
  const bool found = ::fstatat(folder, components->last().constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
  ::close(folder);
  return found;
}

std::optional<QByteArray> ArchiverExtractionStaging::linkTargetAsWritten(const QString& relativePath, qint64 targetBytes) const {
  const std::optional<QList<QByteArray>> components = stagingComponents(relativePath);
  if (!components || targetBytes <= 0 || targetBytes > PATH_MAX) return std::nullopt;
  int folder = ::fcntl(m_stagingFd, F_DUPFD_CLOEXEC, 0);
  for (qsizetype i = 0; folder >= 0 && i + 1 < components->size(); ++i) {
    const int next = stagingOpenFolderAt(folder, components->at(i));
    ::close(folder);
    folder = next;
  }
  if (folder < 0) return std::nullopt;
  const QByteArray& name = components->last();
  std::optional<QByteArray> target;
  struct stat entry {};
  if (::fstatat(folder, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(entry.st_mode)) {
      QByteArray text(PATH_MAX, '\0');
      const ssize_t length = ::readlinkat(folder, name.constData(), text.data(), size_t(text.size()));
      if (length > 0) {
        text.truncate(length);
        const QByteArray rooted = QFile::encodeName(m_stagingPath) + '/';
        if (text.startsWith(rooted)) text.remove(0, rooted.size() - 1);
        if (text.size() == targetBytes) target = text;
      }
    } else if (S_ISREG(entry.st_mode) && entry.st_size == targetBytes) {
      const int file = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
      if (file >= 0) {
        QByteArray text(qsizetype(targetBytes), '\0');
        if (::read(file, text.data(), size_t(targetBytes)) == targetBytes) target = text;
        ::close(file);
      }
    }
  }
  ::close(folder);
  return target;
}

bool ArchiverExtractionStaging::isEmpty() const { return stagingEntryNames(m_stagingFd).isEmpty(); }

ArchiverExtractionStaging::Whereabouts ArchiverExtractionStaging::whereabouts() const {
  struct stat opened {};
  struct stat named {};
  // A folder removed while open keeps its descriptor but no name; one put back under the same
  // name is another folder.
  if (::fstat(m_destinationFd, &opened) != 0 || opened.st_nlink == 0 ||
      ::stat(QFile::encodeName(m_destinationPath).constData(), &named) != 0 || named.st_dev != opened.st_dev ||
      named.st_ino != opened.st_ino)
    return Whereabouts::destinationGone;
  const QByteArray stagingName = QFile::encodeName(m_stagingPath.mid(m_stagingPath.lastIndexOf(QLatin1Char('/')) + 1));
  if (::fstat(m_stagingFd, &opened) != 0 || opened.st_nlink == 0 ||
      ::fstatat(m_destinationFd, stagingName.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
    return Whereabouts::stagingGone;
  return Whereabouts::inPlace;
}

int ArchiverExtractionStaging::repairLinksIntoItself() {
  const QByteArray prefix = QFile::encodeName(m_stagingPath);
  int mended = 0;
  // Inside our own private folder, which nobody else can enter; links are never followed.
  QDirIterator walk(m_stagingPath, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
  while (walk.hasNext()) {
    const QByteArray path = QFile::encodeName(walk.next());
    char target[4096];
    const ssize_t length = ::readlink(path.constData(), target, sizeof target - 1);
    if (length <= 0) continue;
    const QByteArray current(target, length);
    if (!current.startsWith(prefix + '/')) continue;
    const QByteArray archived = current.mid(prefix.size());
    if (::unlink(path.constData()) == 0 && ::symlink(archived.constData(), path.constData()) == 0) ++mended;
  }
  return mended;
}
