#include "recording/engine/core/mobility_core_output_manager.h"

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/statvfs.h>

namespace MobilityCoreOutputManager {

namespace {

// A probe writes only a file of its own: whatever else has its name (a link, a device) is left
// as it is, and the folder counts as not writable.
constexpr AtomicFile::Options kProbeWrite{AtomicFile::NotAFile::refuse, false};

}  // namespace

std::optional<EngineFailure> verifyOutputDirectoryWritable(const QUrl& folder) {
  const QString path = folder.toLocalFile();
  const QFileInfo info(path);
  if (info.exists() && !info.isDir()) return EngineFailure(MobilityCoreError::make(MobilityCoreError::Kind::outputDirectoryInaccessible));
  if (!info.exists() && !QDir().mkpath(path)) {
    return EngineFailure(PlatformError{QStringLiteral("QuilloraFileSystem"), errno,
                                       QStringLiteral("The folder “%1” could not be created.").arg(info.fileName())});
  }
  const QString probe = QDir(path).filePath(QStringLiteral(".quillora_probe"));
  const bool written = AtomicFile::write(probe, "ok", nullptr, kProbeWrite);
  if (!written || !QFile::remove(probe))
    return EngineFailure(MobilityCoreError::make(MobilityCoreError::Kind::outputDirectoryInaccessible));
  return std::nullopt;
}

EngineResult<std::optional<qint64>> availableCapacity(const QUrl& url) {
  struct statvfs fs {};
  if (::statvfs(QFile::encodeName(url.toLocalFile()).constData(), &fs) != 0) {
    const int error = errno;
    return PlatformError{QStringLiteral("POSIX"), error, QString::fromLocal8Bit(strerror(error))};
  }
  if (fs.f_frsize == 0) return std::optional<qint64>();
  return std::optional<qint64>(qint64(fs.f_bavail) * qint64(fs.f_frsize));
}

std::optional<EngineFailure> ensureFreeSpace(const QUrl& url, qint64 requiredBytes) {
  auto capacity = availableCapacity(url);
  if (!capacity) return capacity.failure();
  const qint64 available = capacity.value().value_or(0);
  if (available < requiredBytes) return EngineFailure(MobilityCoreError::diskSpaceInsufficient(requiredBytes, available));
  return std::nullopt;
}

EngineFailure asOutputDirectoryFailure(const EngineFailure& failure) {
  if (failure.coreError()) return failure;
  return EngineFailure(MobilityCoreError::make(MobilityCoreError::Kind::outputDirectoryInaccessible));
}

std::optional<EngineFailure> verifyPreflightWriteAccess(const QUrl& folder, const QString& logPrefix) {
  if (auto failure = verifyOutputDirectoryWritable(folder)) return asOutputDirectoryFailure(*failure);
  const QString probe = QDir(folder.toLocalFile()).filePath(QStringLiteral(".quillora_preflight_test"));
  QString error;
  if (!AtomicFile::write(probe, "test", &error, kProbeWrite)) error = QStringLiteral("the test file: ") + error;
  else if (!QFile::remove(probe)) error = QStringLiteral("the test file could not be removed");
  if (!error.isEmpty()) {
    qlog(QStringLiteral("❌ %1 Preflight: Write access test failed - %2").arg(logPrefix, error));
    return EngineFailure(MobilityCoreError::make(MobilityCoreError::Kind::outputDirectoryInaccessible));
  }
  qlog(QStringLiteral("✅ %1 Preflight: Write access verified").arg(logPrefix));
  return std::nullopt;
}

}  // namespace MobilityCoreOutputManager
