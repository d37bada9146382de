#include "platform/foundation/trash.h"

#include <QFile>
#include <QFileInfo>

namespace Trash {

bool moveToTrash(const QString& path, QString* trashedPath, QString* error) {
  if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink()) {
    if (error) *error = QStringLiteral("No such file");
    return false;
  }
  // Qt implements the freedesktop trash on Linux, including the per-volume trash folders and
  // the .trashinfo record with the original path and deletion date.
  QString newPath;
  QFile file(path);
  if (!file.moveToTrash()) {
    if (error) *error = file.errorString().isEmpty() ? QStringLiteral("Could not move to Trash") : file.errorString();
    return false;
  }
  newPath = file.fileName();
  if (trashedPath) *trashedPath = newPath;
  return true;
}

}  // namespace Trash
