#include "platform/testing/tmpfs_mount.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

bool tmpfsRun(const QString& program, const QStringList& arguments, QString* error) {
  QProcess process;
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(program, arguments);
  if (!process.waitForFinished(10000)) {
    process.kill();
    process.waitForFinished();
    if (error) *error = program + QStringLiteral(" did not finish");
    return false;
  }
  if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) return true;
  if (error) *error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
  return false;
}

QString tmpfsFillerPath(const QString& folder) { return QDir(folder).filePath(QStringLiteral(".quillora-test-filler")); }

}  // namespace

TmpfsMount::TmpfsMount(const QString& folder, qint64 bytes) : m_folder(QDir(folder).absolutePath()) {
  if (::geteuid() != 0) {
    m_error = QStringLiteral("mounting a tmpfs needs root");
    return;
  }
  QDir().mkpath(m_folder);
  m_mounted = tmpfsRun(QStringLiteral("/usr/bin/mount"),
                       {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                        QStringLiteral("size=%1,mode=0755").arg(bytes), QStringLiteral("tmpfs"), m_folder},
                       &m_error);
}

TmpfsMount::~TmpfsMount() {
  if (!m_mounted) return;
  // Lazily: a process still holding a file there lets go of the mount when it closes it.
  tmpfsRun(QStringLiteral("/usr/bin/umount"), {QStringLiteral("-l"), m_folder}, nullptr);
}

qint64 TmpfsMount::freeBytes() const {
  struct statvfs info {};
  if (::statvfs(QFile::encodeName(m_folder).constData(), &info) != 0) return -1;
  return qint64(info.f_bavail) * qint64(info.f_frsize);
}

bool TmpfsMount::fill(qint64 leave) {
  if (!m_mounted) return false;
  const int fd = ::open(QFile::encodeName(tmpfsFillerPath(m_folder)).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                        0600);
  if (fd < 0) return false;
  // Most of it at once, then what the allocation left over in small writes.
  if (freeBytes() - leave > (1 << 20)) ::posix_fallocate(fd, 0, off_t(freeBytes() - leave - (1 << 19)));
  ::lseek(fd, 0, SEEK_END);
  while (freeBytes() > leave) {
    const qint64 chunk = std::min<qint64>(freeBytes() - leave, 1 << 20);
    QByteArray block(int(std::max<qint64>(chunk, 1)), '\0');
    if (::write(fd, block.constData(), size_t(block.size())) <= 0) break;
  }
  ::fsync(fd);
  ::close(fd);
  return freeBytes() <= leave;
}

void TmpfsMount::release() { QFile::remove(tmpfsFillerPath(m_folder)); }
