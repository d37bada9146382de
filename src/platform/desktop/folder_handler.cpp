#include "platform/desktop/folder_handler.h"

#include "platform/foundation/log.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>

namespace {

const QString kFolderType = QStringLiteral("inode/directory");

QString envFolder(const char* name, const QString& fallbackUnderHome) {
  const QString value = qEnvironmentVariable(name);
  if (!value.isEmpty() && QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
  const QString home = qEnvironmentVariable("HOME");
  return QDir(home.isEmpty() ? QDir::homePath() : home).filePath(fallbackUnderHome);
}

QStringList envFolders(const char* name, const QString& fallback) {
  QString value = qEnvironmentVariable(name);
  if (value.isEmpty()) value = fallback;
  QStringList folders;
  for (const QString& entry : value.split(QLatin1Char(':'), Qt::SkipEmptyParts))
    if (QDir::isAbsolutePath(entry)) folders << QDir::cleanPath(entry);
  return folders;
}

// The mimeapps.list files in the order the XDG MIME applications standard gives them, most important first.
QStringList listFiles() {
  QStringList desktops;
  for (const QString& desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
    desktops << desktop.toLower();
  QStringList folders{envFolder("XDG_CONFIG_HOME", QStringLiteral(".config"))};
  folders << envFolders("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
  folders << QDir(envFolder("XDG_DATA_HOME", QStringLiteral(".local/share"))).filePath(QStringLiteral("applications"));
  for (const QString& data : envFolders("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")))
    folders << QDir(data).filePath(QStringLiteral("applications"));
  QStringList files;
  for (const QString& folder : folders) {
    for (const QString& desktop : desktops) files << QDir(folder).filePath(desktop + QStringLiteral("-mimeapps.list"));
    files << QDir(folder).filePath(QStringLiteral("mimeapps.list"));
  }
  return files;
}

// The desktop-file ids one group of a list gives the folder type, in order.
QStringList idsIn(const QString& path, const QByteArray& group) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList ids;
  bool inGroup = false;
  for (const QByteArray& raw : file.read(1024 * 1024).split('\n')) {
    const QByteArray line = raw.trimmed();
    if (line.startsWith('[')) {
      inGroup = line == group;
      continue;
    }
    if (!inGroup) continue;
    const qsizetype equals = line.indexOf('=');
    if (equals <= 0 || QString::fromUtf8(line.left(equals).trimmed()) != kFolderType) continue;
    ids << QString::fromUtf8(line.mid(equals + 1)).split(QLatin1Char(';'), Qt::SkipEmptyParts);
  }
  return ids;
}

std::optional<DesktopEntry> usable(const QString& id, const QSet<QString>& removed) {
  if (removed.contains(id)) return std::nullopt;
  std::optional<DesktopEntry> entry = DesktopEntries::find(id.trimmed());
  if (!entry || entry->exec.isEmpty()) return std::nullopt;
  return entry;
}

}  // namespace

namespace FolderHandler {

std::optional<DesktopEntry> find() {
  const QStringList files = listFiles();
  // A default names the choice outright; the first installed one wins.
  for (const QString& file : files)
    for (const QString& id : idsIn(file, "[Default Applications]"))
      if (auto entry = usable(id, {})) return entry;
  // Then what the lists add, unless a more important list removed it.
  QSet<QString> removed;
  for (const QString& file : files) {
    for (const QString& id : idsIn(file, "[Added Associations]"))
      if (auto entry = usable(id, removed)) return entry;
    for (const QString& id : idsIn(file, "[Removed Associations]")) removed.insert(id.trimmed());
  }
  // Then a file manager that says it opens folders (an editor that also claims them is not what
  // "open the folder" means).
  for (const DesktopEntry& entry : DesktopEntries::all())
    if (entry.mimeTypes.contains(kFolderType) && entry.categories.contains(QStringLiteral("FileManager")) &&
        !removed.contains(entry.id + QStringLiteral(".desktop")) && !entry.exec.isEmpty())
      return entry;
  return std::nullopt;
}

bool open(const QUrl& folder) {
  const std::optional<DesktopEntry> handler = find();
  if (!handler) {
    qlog(QStringLiteral("ℹ️ No application opens folders on this desktop; the folder is not opened"));
    return false;
  }
  if (handler->terminal) {
    qlog(QStringLiteral("ℹ️ The folder handler %1 runs in a terminal; the folder is not opened").arg(handler->id));
    return false;
  }
  const std::optional<QStringList> command = DesktopEntries::commandLine(*handler, folder);
  if (!command) {
    qlog(QStringLiteral("⚠️ The folder handler %1 cannot be started").arg(handler->id));
    return false;
  }
  QProcess process;
  process.setProgram(command->first());
  process.setArguments(command->mid(1));
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.setWorkingDirectory(QDir::homePath());
  if (!process.startDetached()) {
    qlog(QStringLiteral("⚠️ The folder handler %1 could not be started: %2").arg(handler->id, process.errorString()));
    return false;
  }
  return true;
}

}  // namespace FolderHandler
