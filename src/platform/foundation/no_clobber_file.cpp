#include "platform/foundation/no_clobber_file.h"

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/uuid.h"
#include "platform/toolkit_free/exclusive_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 0: moved; else the errno of the attempt.
int moveWithoutReplacing(const QByteArray& from, const QByteArray& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  // File systems without the flag: a hard link fails with EEXIST instead of replacing.
  if (::link(from.constData(), to.constData()) != 0) return errno;
  ::unlink(from.constData());
  return 0;
}

// 0: created and filled; EEXIST: the name is taken (nothing touched); else a failure, with
// `error` set and nothing left behind.
int createAndFill(const QString& path, const std::function<bool(int fd, QString* error)>& fill, QString* error) {
  std::string problem;
  const int result = ExclusiveFile::createAndFill(
      QFile::encodeName(path).toStdString(),
      [&](int fd, std::string* fillError) {
        QString why;
        const bool ok = fill(fd, &why);
        if (!ok && fillError) *fillError = why.toStdString();
        return ok;
      },
      &problem);
  if (result == -1 && error) *error = QString::fromStdString(problem);
  return result;
}

}  // namespace

namespace NoClobberFile {

QString stagingPath(const QString& destination) {
  const QFileInfo info(destination);
  const QString suffix = info.suffix();
  // Long names drop the base name so that the staging name stays within the 255-byte limit.
  const QString base = QFile::encodeName(info.completeBaseName()).size() > 180 ? QString() : info.completeBaseName();
  QString name = QStringLiteral(".") + base + QLatin1Char('.') + Uuid::make();
  if (!suffix.isEmpty()) name += QLatin1Char('.') + suffix;
  return QDir(info.absolutePath()).filePath(name);
}

QString publish(const QString& staged, const QString& destination, QString* error) {
  const QFileInfo target(destination);
  const QString folder = target.absolutePath();
  QString candidate = target.absoluteFilePath();
  // Another writer may take each free name between our look and our move; keep looking.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const int result = moveWithoutReplacing(QFile::encodeName(staged), QFile::encodeName(candidate));
    if (result == 0) return candidate;
    if (result != EEXIST) {
      if (error) *error = QString::fromLocal8Bit(std::strerror(result));
      return {};
    }
    candidate = QDir(folder).filePath(AtomicFile::freeFileName(folder, target.fileName()));
  }
  if (error) *error = QStringLiteral("no free file name beside %1").arg(destination);
  return {};
}

QString publishAs(const QString& staged, const std::function<QString(int index)>& nameAt, int limit, QString* error) {
  for (int index = 0; index < limit; ++index) {
    const QString candidate = nameAt(index);
    const int result = moveWithoutReplacing(QFile::encodeName(staged), QFile::encodeName(candidate));
    if (result == 0) return candidate;
    if (result != EEXIST) {
      if (error) *error = QString::fromLocal8Bit(std::strerror(result));
      return {};
    }
  }
  if (error) *error = QStringLiteral("no free file name for %1").arg(nameAt(0));
  return {};
}

bool createExclusive(const QString& path, const std::function<bool(int fd, QString* error)>& fill, QString* error) {
  return createAndFill(path, fill, error) == 0;
}

QString createAtFreeName(const QString& destination, const std::function<bool(int fd, QString* error)>& fill,
                         QString* error) {
  const QString staged = stagingPath(destination);
  const bool written = createExclusive(
      staged,
      [&fill](int fd, QString* why) {
        if (!fill(fd, why)) return false;
        // On disk before it gets the user's name: after a power cut the name never shows a hole.
        if (::fsync(fd) == 0) return true;
        if (why) *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
      },
      error);
  if (!written) return {};  // createExclusive removed what it made
  const QString published = publish(staged, destination, error);
  if (published.isEmpty()) ::unlink(QFile::encodeName(staged).constData());
  return published;
}

bool isStagingFileName(const QString& fileName) {
  // ".<base>.<UUID>" with an optional ".<ext>"; the base may be empty or hold dots itself.
  static const QRegularExpression pattern(QStringLiteral(
      "^\\..*\\.[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}(\\.[^./]+)?$"));
  return pattern.match(fileName).hasMatch();
}

int sweepStaleStagingFiles(const QString& folder, const QDateTime& startedAt) {
  const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return 0;
  DIR* dir = ::fdopendir(dirFd);
  if (!dir) {
    ::close(dirFd);
    return 0;
  }
  const qint64 cutoffMs = startedAt.toMSecsSinceEpoch();
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] != '.') continue;  // cheap test first: big folders hold few hidden files
    const QString name = QFile::decodeName(entry->d_name);
    if (!isStagingFileName(name)) continue;
    struct stat info {};
    if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
    const qint64 changedMs = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
    if (changedMs >= cutoffMs) continue;  // written during this run: someone may still be at it
    if (::unlinkat(dirFd, entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

}  // namespace NoClobberFile
