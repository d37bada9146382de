#include "archiver/engine/archiver_extraction_staging.h"

#include "platform/foundation/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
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

// Removes everything beneath a folder we own, making read-only folders writable first (an
// archive may carry such modes); links are removed, never followed.
void stagingRemoveContents(int folderFd) {
  for (const QByteArray& name : stagingEntryNames(folderFd)) {
    struct stat info {};
    if (::fstatat(folderFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      const int child = stagingOpenFolderAt(folderFd, name);
      if (child >= 0) {
        ::fchmod(child, (info.st_mode & 07777) | S_IRWXU);
        stagingRemoveContents(child);
        ::close(child);
      }
      ::unlinkat(folderFd, name.constData(), AT_REMOVEDIR);
    } else {
      ::unlinkat(folderFd, name.constData(), 0);
    }
  }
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
  return std::unique_ptr<ArchiverExtractionStaging>(
      new ArchiverExtractionStaging(QFile::decodeName(pattern), destinationFd, stagingFd, !existed));
}

ArchiverExtractionStaging::~ArchiverExtractionStaging() {
  if (m_stagingFd >= 0) {
    stagingRemoveContents(m_stagingFd);
    ::close(m_stagingFd);
  }
  if (m_destinationFd >= 0) {
    const QByteArray name = QFile::encodeName(m_stagingPath.mid(m_stagingPath.lastIndexOf(QLatin1Char('/')) + 1));
    ::unlinkat(m_destinationFd, name.constData(), AT_REMOVEDIR);
    ::close(m_destinationFd);
  }
}

ArchiverExtractionStaging::Placement ArchiverExtractionStaging::place(bool replaceExistingFiles) {
  Placement result;
  StagingPlacer(replaceExistingFiles, result).placeFolder(m_stagingFd, m_destinationFd, QString());
  return result;
}
