#include "platform/desktop/single_instance_lock.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kOpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
constexpr qsizetype kMaxContent = 256;  // a process id is a few digits; anything longer is junk

QString describeOpenError(int error) {
  if (error == ELOOP) return QStringLiteral("the lock file is a symbolic link, which is never followed");
  return QString::fromLocal8Bit(std::strerror(error));
}

QString readContent(int fd) {
  char buffer[kMaxContent];
  const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
  if (n <= 0) return {};
  return QString::fromUtf8(buffer, qsizetype(n));
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

SingleInstanceLock::SingleInstanceLock(const QString& path) : m_path(path) {}

SingleInstanceLock::~SingleInstanceLock() {
  if (m_fd >= 0) ::close(m_fd);
}

SingleInstanceLock::Attempt SingleInstanceLock::tryAcquire() {
  Attempt attempt;
  if (m_fd >= 0) {
    attempt.outcome = Outcome::acquired;
    return attempt;
  }
  const QByteArray native = QFile::encodeName(m_path);
  // A releasing owner removes the file; a lock taken on the removed file would be worthless, so
  // the locked file must still be the one at the path. A few rounds settle any such race.
  for (int round = 0; round < 5; ++round) {
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | kOpenFlags, 0600);
    if (fd < 0) {
      attempt.error = describeOpenError(errno);
      return attempt;
    }
    struct stat opened{};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid()) {
      ::close(fd);
      attempt.error = QStringLiteral("the lock file is not a regular file of this user");
      return attempt;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      if (error == EWOULDBLOCK) {
        attempt.outcome = Outcome::heldByAnother;
        attempt.ownerText = readContent(fd);
        ::close(fd);
        return attempt;
      }
      ::close(fd);
      attempt.error = QString::fromLocal8Bit(std::strerror(error));
      return attempt;
    }
    struct stat atPath{};
    if (::lstat(native.constData(), &atPath) != 0 || !sameFile(opened, atPath)) {
      ::close(fd);
      continue;
    }
    attempt.previousContent = readContent(fd);
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) != pid.size() ||
        ::fsync(fd) != 0) {
      // Holding the lock is what matters; a file that could not take the id is still ours.
      attempt.error = QString::fromLocal8Bit(std::strerror(errno));
    }
    m_fd = fd;
    attempt.outcome = Outcome::acquired;
    return attempt;
  }
  attempt.error = QStringLiteral("the lock file kept being replaced");
  return attempt;
}

std::optional<QString> SingleInstanceLock::ownerWhileHeldByAnother() const {
  const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | kOpenFlags);
  if (fd < 0) return std::nullopt;
  std::optional<QString> owner;
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) owner = readContent(fd);
  } else {
    ::flock(fd, LOCK_UN);
  }
  ::close(fd);
  return owner;
}

bool SingleInstanceLock::removeUnopenable() {
  if (m_fd >= 0) return false;
  return ::unlink(QFile::encodeName(m_path).constData()) == 0;
}

bool SingleInstanceLock::release() {
  if (m_fd < 0) return false;
  const QByteArray native = QFile::encodeName(m_path);
  struct stat held{};
  struct stat atPath{};
  // Remove the file while still holding the lock, and only when it is still ours.
  if (::fstat(m_fd, &held) == 0 && ::lstat(native.constData(), &atPath) == 0 && sameFile(held, atPath))
    ::unlink(native.constData());
  ::close(m_fd);
  m_fd = -1;
  return true;
}
