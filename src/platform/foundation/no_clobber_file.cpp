#include "platform/foundation/no_clobber_file.h"

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/uuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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

}  // namespace NoClobberFile
