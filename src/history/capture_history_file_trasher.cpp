#include "history/capture_history_file_trasher.h"

#include "platform/foundation/trash.h"

#include <QFileInfo>

QString CaptureHistoryFileTrasherError::description() const {
  switch (kind) {
    case Kind::trashFailed: return QStringLiteral("Could not move the file to the Trash: ") + detail;
    case Kind::fileNotFound: return QStringLiteral("The file could not be found on disk.");
    case Kind::accessDenied:
      return QStringLiteral(
          "Quillora does not have permission to move this file to the Trash. Open Settings → Save Location and "
          "choose your save folder again if it is on Desktop, Downloads, or Documents.");
  }
  return {};
}

namespace CaptureHistoryFileTrasher {

Result moveToTrash(const QString& filePath, const CaptureHistoryAccess& access) {
  using Kind = CaptureHistoryFileTrasherError::Kind;
  if (!access.isProbeSafePath(QFileInfo(filePath).absolutePath()) || !access.isProbeSafePath(filePath))
    return {QString(), CaptureHistoryFileTrasherError{Kind::accessDenied, {}}};
  if (!QFileInfo::exists(filePath)) return {QString(), CaptureHistoryFileTrasherError{Kind::fileNotFound, {}}};
  QString trashed;
  QString reason;
  if (!Trash::moveToTrash(filePath, &trashed, &reason))
    return {QString(), CaptureHistoryFileTrasherError{Kind::trashFailed, reason}};
  if (trashed.isEmpty())
    return {QString(), CaptureHistoryFileTrasherError{Kind::trashFailed, QStringLiteral("Trash location unknown.")}};
  return {trashed, std::nullopt};
}

}  // namespace CaptureHistoryFileTrasher

bool isPathInTrash(const QString& path) { return Trash::isPathInTrash(path); }
