#include "archiver/engine/archiver_tool_table.h"

#include "archiver/engine/archiver_tool_run.h"

#include <QDir>
#include <QFileInfo>

bool archiverToolIsExecutable(const QString& path) {
  const QFileInfo info(path);
  return !path.isEmpty() && info.isFile() && info.isExecutable();
}

QStringList archiverRequestedMembers(const std::optional<QStringList>& memberPaths) {
  QStringList members;
  if (!memberPaths) return members;
  for (const QString& path : *memberPaths) {
    const QString trimmed = path.trimmed();
    if (!trimmed.isEmpty()) members.append(trimmed);
  }
  return members;
}

QProcessEnvironment archiverSystemToolEnvironment() { return archiverParsedOutputEnvironment(); }

QString archiverPrepareDestination(const QString& folder, bool* created) {
  *created = false;
  const QFileInfo info(folder);
  if (info.exists() || info.isSymLink()) {
    if (info.isDir()) return {};
    return QStringLiteral("The destination %1 is not a folder.").arg(folder);
  }
  if (!QDir().mkpath(folder)) return QStringLiteral("Could not create the folder %1.").arg(folder);
  *created = true;
  return {};
}
