#include "recording/engine/core/mobility_core_exclusive_lock.h"

#include "platform/foundation/log.h"
#include "platform/foundation/standard_folders.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Opens (creating if missing, never truncating, never following a link) the lock file, 0600.
int openLockFile(const QString& path) {
  return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool isPlainFileName(const QString& name) {
  return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
         name != QLatin1String("..");
}

}  // namespace

MobilityCoreExclusiveLock::MobilityCoreExclusiveLock(const QString& lockName) {
  m_validName = isPlainFileName(lockName);
  m_lockFileURL = QUrl::fromLocalFile(QDir(StandardFolders::temporary()).filePath(lockName));
  if (!m_validName) return;
  const int fd = openLockFile(m_lockFileURL.toLocalFile());
  if (fd >= 0) ::close(fd);
}

MobilityCoreExclusiveLock::~MobilityCoreExclusiveLock() { unlock(); }

bool MobilityCoreExclusiveLock::tryLock() {
  if (m_fd == -1) {
    if (!m_validName) {
      qlog(QStringLiteral("⚠️ MobilityCoreExclusiveLock: Lock name is not a plain file name"));
      return false;
    }
    m_fd = openLockFile(m_lockFileURL.toLocalFile());
    if (m_fd < 0) {
      const int error = errno;
      m_fd = -1;
      qlog(QStringLiteral("⚠️ MobilityCoreExclusiveLock: Cannot open lock file ") + m_lockFileURL.toLocalFile() +
           QStringLiteral(" (") + QString::fromLocal8Bit(strerror(error)) + QStringLiteral(")"));
      return false;
    }
  }
  if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) return true;
  if (errno != EWOULDBLOCK) {
    qlog(QStringLiteral("⚠️ MobilityCoreExclusiveLock: flock failed (") + QString::fromLocal8Bit(strerror(errno)) +
         QStringLiteral(")"));
  }
  return false;
}

void MobilityCoreExclusiveLock::unlock() {
  if (m_fd < 0) return;
  ::flock(m_fd, LOCK_UN);
  ::close(m_fd);
  m_fd = -1;
}
