#include "platform/foundation/atomic_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

constexpr int kMaximumLinks = 40;  // as the kernel follows them
// A hidden temporary older than this is a leftover of a write that never finished (a crash, a
// SIGKILL): no write of ours takes that long.
constexpr std::time_t kLeftoverAgeSeconds = 60;

QString fromErrno(int errnum) { return describeError(errnum); }

QString whatMode(mode_t mode) {
  if (S_ISREG(mode)) return QStringLiteral("a file");
  if (S_ISCHR(mode)) return QStringLiteral("a character device");
  if (S_ISBLK(mode)) return QStringLiteral("a block device");
  if (S_ISFIFO(mode)) return QStringLiteral("a FIFO");
  if (S_ISSOCK(mode)) return QStringLiteral("a socket");
  if (S_ISDIR(mode)) return QStringLiteral("a folder");
  return QStringLiteral("not a file");
}

// The end of a path's links: where it leads, what is there (mode 0: nothing yet).
struct Resolved {
  QByteArray path;
  mode_t mode = 0;
  struct stat info {};
  int errnum = 0;  // lstat or readlink failed
  bool isLink = false;  // the path given was a link
};

Resolved resolve(const QString& path, bool followLinks) {
  Resolved found;
  found.path = QFile::encodeName(QFileInfo(path).absoluteFilePath());
  for (int hops = 0;; ++hops) {
    struct stat info {};
    if (::lstat(found.path.constData(), &info) != 0) {
      if (errno != ENOENT) found.errnum = errno;
      return found;
    }
    if (!S_ISLNK(info.st_mode)) {
      found.mode = info.st_mode;
      found.info = info;
      return found;
    }
    found.isLink = true;
    if (!followLinks) {
      found.mode = info.st_mode;
      return found;
    }
    if (hops >= kMaximumLinks) {
      found.errnum = ELOOP;
      return found;
    }
    QByteArray target(4096, '\0');
    const ssize_t length = ::readlink(found.path.constData(), target.data(), size_t(target.size()));
    if (length < 0 || length >= target.size()) {
      found.errnum = length < 0 ? errno : ENAMETOOLONG;
      return found;
    }
    target.resize(length);
    const QString folder = QFileInfo(QFile::decodeName(found.path)).absolutePath();
    found.path = QFile::encodeName(QDir::cleanPath(QDir(folder).filePath(QFile::decodeName(target))));
  }
}

bool fail(QString* error, const QString& why) {
  if (error) *error = why;
  return false;
}

// The bytes written into the character device itself, as a program writing the file would.
bool writeThroughDevice(const QByteArray& device, const QByteArray& bytes, QString* error) {
  const int fd = ::open(device.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return fail(error, fromErrno(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) {
    ::close(fd);
    return fail(error, QStringLiteral("%1 changed while it was written").arg(QFile::decodeName(device)));
  }
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int errnum = n < 0 ? errno : EIO;
      ::close(fd);
      return fail(error, errnum == EAGAIN ? QStringLiteral("the device does not take it now") : fromErrno(errnum));
    }
    done += n;
  }
  if (::close(fd) != 0) return fail(error, fromErrno(errno));
  return true;
}

// Why a folder could not be made (the disk full, read-only, a file where a folder should be):
// the error of making the first of its folders that is not there.
QString whyNoFolder(const QString& folder) {
  QString missing = QDir::cleanPath(folder);
  for (;;) {
    const QString parent = QFileInfo(missing).absolutePath();
    struct stat info {};
    if (parent == missing || ::lstat(QFile::encodeName(parent).constData(), &info) == 0) break;
    missing = parent;
  }
  if (::mkdir(QFile::encodeName(missing).constData(), 0777) == 0) {
    ::rmdir(QFile::encodeName(missing).constData());  // made just now, empty: ours to take back
    return QStringLiteral("it could not be made");
  }
  return fromErrno(errno);
}

QString temporaryPrefix(const QString& fileName) { return QLatin1Char('.') + fileName + QStringLiteral(".save-"); }

// Once per file and process: what a write cut short before left beside it.
void sweepLeftovers(const QString& folder, const QString& fileName) {
  // Never destroyed: the settings are still written by the exit handlers, after static objects go.
  struct Swept {
    QMutex mutex;
    QSet<QString> paths;
  };
  static Swept* const swept = new Swept;
  {
    QMutexLocker lock(&swept->mutex);
    const QString key = QDir(folder).filePath(fileName);
    if (swept->paths.contains(key)) return;
    swept->paths.insert(key);
  }
  const std::time_t now = std::time(nullptr);
  const QDir dir(folder);
  const QString prefix = temporaryPrefix(fileName);
  for (const QString& name : dir.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System)) {
    const QByteArray native = QFile::encodeName(dir.filePath(name));
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    // Its writer's process id is in its name: gone (a crash, a SIGKILL), or the write long over.
    bool numbered = false;
    const qint64 writer = name.mid(prefix.size()).section(QLatin1Char('-'), 0, 0).toLongLong(&numbered);
    const bool writerGone = numbered && writer > 0 && writer != ::getpid() && ::kill(pid_t(writer), 0) != 0 && errno == ESRCH;
    if (writerGone || now - info.st_mtime > kLeftoverAgeSeconds) ::unlink(native.constData());
  }
}

}  // namespace

QString describeError(int errnum) {
  switch (errnum) {
    case ENOSPC: return QStringLiteral("the disk is full");
    case EDQUOT: return QStringLiteral("the disk quota is used up");
    case EFBIG: return QStringLiteral("the file would be larger than this system allows");
    case EROFS: return QStringLiteral("the disk is read-only");
    case EACCES:
    case EPERM: return QStringLiteral("permission denied");
    case EIO: return QStringLiteral("the disk reported an input/output error");
    default: return QString::fromLocal8Bit(std::strerror(errnum));
  }
}

Kind kindAt(const QString& path, QString* what) {
  const Resolved found = resolve(path, true);
  if (what) *what = found.mode ? whatMode(found.mode) : QString();
  if (found.mode == 0) return found.errnum ? Kind::other : Kind::absent;
  if (S_ISREG(found.mode)) return Kind::regularFile;
  if (S_ISCHR(found.mode)) return Kind::characterDevice;
  return Kind::other;
}

bool writeAllAndSync(int fd, const QByteArray& bytes, QString* error) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(error, fromErrno(n < 0 ? errno : EIO));
    done += n;
  }
  if (::fsync(fd) != 0) return fail(error, fromErrno(errno));
  return true;
}

bool write(const QString& path, const QByteArray& bytes, QString* error, Options options) {
  const Resolved found = resolve(path, options.followLinks);
  if (found.errnum) return fail(error, fromErrno(found.errnum));
  if (found.isLink && !options.followLinks)
    return fail(error, QStringLiteral("“%1” is a link; it is left as it is").arg(path));
  if (found.mode && !S_ISREG(found.mode)) {
    if (S_ISCHR(found.mode) && options.notAFile == NotAFile::writeThroughDevice)
      return writeThroughDevice(found.path, bytes, error);
    return fail(error, QStringLiteral("“%1” is %2, not a file; it is left as it is").arg(path, whatMode(found.mode)));
  }

  const QFileInfo target(QFile::decodeName(found.path));
  const QString folder = target.absolutePath();
  if (!options.createFolders && !QFileInfo(folder).isDir())
    return fail(error, QStringLiteral("the folder %1 is not there").arg(folder));
  if (!QDir().mkpath(folder))
    return fail(error, QStringLiteral("cannot create folder %1: %2").arg(folder, whyNoFolder(folder)));
  sweepLeftovers(folder, target.fileName());

  // A new file gets what the umask allows; a replaced one keeps its permissions and owner.
  const bool replacing = found.mode != 0;
  const mode_t mode = replacing ? (found.info.st_mode & 0777) : 0666;
  QByteArray temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = QFile::encodeName(QDir(folder).filePath(
        temporaryPrefix(target.fileName()) + QString::number(::getpid()) + QLatin1Char('-') +
        QString::number(QRandomGenerator::global()->generate64(), 36)));
    fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) return fail(error, fromErrno(errno));
  }
  if (fd < 0) return fail(error, QStringLiteral("no temporary name was free in %1").arg(folder));
  if (replacing) {
    ::fchmod(fd, mode);
    // Written by root (an administrator's session), the user's file stays the user's; when that
    // cannot be, it is still whole, only owned by root.
    if (::geteuid() == 0 && (found.info.st_uid != 0 || found.info.st_gid != 0) &&
        ::fchown(fd, found.info.st_uid, found.info.st_gid) != 0) {
    }
  }
  QString why;
  bool ok = writeAllAndSync(fd, bytes, &why);
  if (::close(fd) != 0 && ok) {
    why = fromErrno(errno);
    ok = false;
  }
  if (ok && ::rename(temporary.constData(), found.path.constData()) != 0) {
    why = fromErrno(errno);
    ok = false;
  }
  if (!ok) {
    ::unlink(temporary.constData());  // ours: made above
    return fail(error, why);
  }
  // The rename itself reaches the disk with the folder (best effort: not every file system syncs folders).
  const int folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
  return true;
}

bool createExclusive(const QString& path, const QByteArray& bytes, QString* error) {
  const QByteArray native = QFile::encodeName(path);
  const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return fail(error, fromErrno(errno));
  QString why;
  bool ok = writeAllAndSync(fd, bytes, &why);
  if (::close(fd) != 0 && ok) {
    why = fromErrno(errno);
    ok = false;
  }
  if (ok) return true;
  ::unlink(native.constData());  // ours: created above, nobody else's data
  return fail(error, why);
}

QString freeFileName(const QString& folder, const QString& fileName) {
  const QDir dir(folder);
  if (!QFileInfo::exists(dir.filePath(fileName))) return fileName;
  const int dot = fileName.lastIndexOf(QLatin1Char('.'));
  const QString base = dot > 0 ? fileName.left(dot) : fileName;
  const QString ext = dot > 0 ? fileName.mid(dot) : QString();
  for (int n = 2;; ++n) {
    const QString candidate = QStringLiteral("%1 %2%3").arg(base).arg(n).arg(ext);
    if (!QFileInfo::exists(dir.filePath(candidate))) return candidate;
  }
}

}  // namespace AtomicFile
