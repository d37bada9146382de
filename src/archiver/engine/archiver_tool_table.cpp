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
  // Names are taken as the listing gave them: " notes.txt" and "\draft" are names of their own.
  for (const QString& path : *memberPaths)
    if (!path.isEmpty()) members.append(path);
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
