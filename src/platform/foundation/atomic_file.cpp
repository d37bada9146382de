#include "platform/foundation/atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace AtomicFile {

bool write(const QString& path, const QByteArray& bytes, QString* error) {
  const QFileInfo info(path);
  if (!QDir().mkpath(info.absolutePath())) {
    if (error) *error = QStringLiteral("cannot create folder %1").arg(info.absolutePath());
    return false;
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    if (error) *error = file.errorString();
    return false;
  }
  if (file.write(bytes) != bytes.size()) {
    if (error) *error = file.errorString();
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) {
    if (error) *error = file.errorString();
    return false;
  }
  return true;
}

bool createExclusive(const QString& path, const QByteArray& bytes, QString* error) {
  const QByteArray native = QFile::encodeName(path);
  const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  qsizetype written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
      ::close(fd);
      ::unlink(native.constData());  // ours: created above, nobody else's data
      return false;
    }
    written += n;
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    ::unlink(native.constData());
    return false;
  }
  return true;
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
