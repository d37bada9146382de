#include "history/capture_history_file_renamer.h"

#include "history/sanitized_output_base_name.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

QString CaptureHistoryFileRenamerError::description() const {
  switch (kind) {
    case Kind::destinationExists:
      return QStringLiteral("A file named “%1” already exists in this folder.").arg(detail);
    case Kind::moveFailed: return QStringLiteral("Could not rename the file: ") + detail;
    case Kind::fileNotFound: return QStringLiteral("The file could not be found on disk.");
    case Kind::accessDenied:
      return QStringLiteral(
          "Quillora does not have permission to rename this file. Open Settings → Save Location and choose your "
          "save folder again if it is on Desktop, Downloads, or Documents.");
    case Kind::invalidName: return QStringLiteral("Enter a valid name (without extension).");
  }
  return {};
}

namespace {

using RenamerKind = CaptureHistoryFileRenamerError::Kind;

CaptureHistoryFileRenamer::Result renameFailure(RenamerKind kind, const QString& detail = {}) {
  return {QString(), CaptureHistoryFileRenamerError{kind, detail}};
}

QString standardizedRenamePath(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

bool renamePathExists(const QString& path) {
  const QFileInfo info(path);
  return info.exists() || info.isSymLink();
}

}  // namespace

namespace CaptureHistoryFileRenamer {

Result destinationURL(const QString& filePath, const QString& newBaseName) {
  const QString trimmed = newBaseName.trimmed();
  if (trimmed.isEmpty()) return renameFailure(RenamerKind::invalidName);
  const QFileInfo file(filePath);
  const QString extension = file.suffix();
  const QString currentBase = extension.isEmpty() ? file.fileName() : file.completeBaseName();
  QString name = sanitizedOutputBaseName(trimmed, currentBase);
  if (!extension.isEmpty()) name += QLatin1Char('.') + extension;
  const QString destination = QDir(file.absolutePath()).filePath(name);
  if (standardizedRenamePath(destination) != standardizedRenamePath(filePath) && renamePathExists(destination))
    return renameFailure(RenamerKind::destinationExists, name);
  return {destination, std::nullopt};
}

Result rename(const QString& filePath, const QString& newBaseName, const CaptureHistoryAccess& access) {
  const QString folder = QFileInfo(filePath).absolutePath();
  if (!access.isProbeSafePath(folder) || !access.isProbeSafePath(filePath))
    return renameFailure(RenamerKind::accessDenied);
  if (!QFileInfo::exists(filePath)) return renameFailure(RenamerKind::fileNotFound);
  Result destination = destinationURL(filePath, newBaseName);
  if (!destination.ok()) return destination;
  if (standardizedRenamePath(destination.path) == standardizedRenamePath(filePath)) return {filePath, std::nullopt};
  // renameat2 with RENAME_NOREPLACE: a file that appears under the new name between the check
  // above and the move is never replaced.
  const QByteArray from = QFile::encodeName(filePath);
  const QByteArray to = QFile::encodeName(destination.path);
  int status = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
  if (status != 0 && errno == EINVAL && !renamePathExists(destination.path))
    status = ::rename(from.constData(), to.constData());  // a file system without the flag
  if (status != 0) {
    const int error = errno;
    if (error == EEXIST) return renameFailure(RenamerKind::destinationExists, QFileInfo(destination.path).fileName());
    return renameFailure(RenamerKind::moveFailed, QString::fromLocal8Bit(std::strerror(error)));
  }
  return destination;
}

}  // namespace CaptureHistoryFileRenamer
