#include "capture_targets/launcher_pickers.h"

#include "platform/capture/x11_window_list.h"
#include "platform/desktop/desktop_entries.h"
#include "settings/store/app_settings.h"
#include "settings/store/game_client_list.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <algorithm>

namespace LauncherPickers {

namespace {

QMutex g_runningLock;
QList<RunningApplication> g_lastRunning;

QIcon launcherIcon(const QString& iconName) { return AppInfo::iconNamed(iconName); }

// The entry file of an installed desktop-file id, first folder first; ids of entries in
// subfolders join the folder names with "-".
QString installedEntryPath(const QString& id) {
  if (id.isEmpty() || id.contains(QLatin1Char('/'))) return QString();
  for (const QString& folder : DesktopEntries::applicationFolders()) {
    const QString path = folder + QLatin1Char('/') + id + QStringLiteral(".desktop");
    if (QFileInfo::exists(path)) return path;
  }
  if (!id.contains(QLatin1Char('-'))) return QString();
  for (const QString& folder : DesktopEntries::applicationFolders()) {
    const QString root = QDir(folder).absolutePath() + QLatin1Char('/');
    QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      QString candidate = QFileInfo(path).absoluteFilePath().mid(root.size()).replace(QLatin1Char('/'), QLatin1Char('-'));
      candidate.chop(int(QStringLiteral(".desktop").size()));
      if (candidate == id) return path;
    }
  }
  return QString();
}

}  // namespace

bool isSystemExecutable(const QString& executablePath) {
  static const QRegularExpression systemFolder(QStringLiteral("^/usr/(libexec|lib[^/]*)/"));
  return systemFolder.match(executablePath).hasMatch();
}

QList<RunningLauncher> runningLaunchers(const QList<RunningApplication>& running) {
  QList<RunningLauncher> launchers;
  QStringList seen;
  for (const RunningApplication& app : running) {
    const QString id = app.bundleIdentifier.value_or(QString());
    if (id.isEmpty() || id == RunningApplications::kOwnBundleIdentifier || seen.contains(id)) continue;
    if (app.activationPolicy == RunningApplication::ActivationPolicy::accessory) continue;
    seen << id;
    RunningLauncher launcher;
    launcher.info = {id, app.localizedName.isEmpty() ? id : app.localizedName, launcherIcon(app.iconName)};
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(app.processIdentifier)).symLinkTarget();
    bool hidden = false;
    if (const QString entry = installedEntryPath(id); !entry.isEmpty())
      if (const std::optional<LauncherEntryFile> file = readEntryFile(entry)) hidden = file->noDisplay;
    launcher.isSystemApp = isSystemExecutable(exe) || hidden;
    launchers << launcher;
  }
  // The one order of application lists.
  std::stable_sort(launchers.begin(), launchers.end(), [](const RunningLauncher& a, const RunningLauncher& b) {
    return AppInfo::isOrderedBefore(a.info, b.info);
  });
  return launchers;
}

QList<RunningLauncher> readRunningLaunchers() {
  const QList<RunningApplication> running = X11WindowList::read().applications;
  rememberRunningApplications(running);
  return runningLaunchers(running);
}

QList<RunningLauncher> filteredLaunchers(const QList<RunningLauncher>& launchers, const QString& searchText,
                                         bool hideSystemApps) {
  const QString query = searchText.trimmed().toLower();
  QList<RunningLauncher> kept;
  for (const RunningLauncher& launcher : launchers) {
    if (hideSystemApps && launcher.isSystemApp) continue;
    if (!query.isEmpty() && !launcher.info.name.toLower().contains(query) && !launcher.info.bundleID.toLower().contains(query))
      continue;
    kept << launcher;
  }
  return kept;
}

bool isAlreadyAdded(const AppSettings& settings, const QString& bundleID) {
  for (const UserRecognizedGameClientEntry& entry : userRecognizedGameClients(settings))
    if (entry.role == UserRecognizedGameClientRole::launcher && entry.bundleID == bundleID) return true;
  return false;
}

std::optional<LauncherEntryFile> readEntryFile(const QString& path) {
  QFile file(path);
  if (!path.endsWith(QLatin1String(".desktop")) || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray contents = file.read(1024 * 1024);
  LauncherEntryFile entry;
  bool inGroup = false;
  bool sawGroup = false;
  for (const QByteArray& rawLine : contents.split('\n')) {
    const QString line = QString::fromUtf8(rawLine).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    if (line.startsWith(QLatin1Char('['))) {
      inGroup = line == QLatin1String("[Desktop Entry]");
      sawGroup = sawGroup || inGroup;
      continue;
    }
    if (!inGroup) continue;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0) continue;
    const QString key = line.left(eq).trimmed();
    const QString value = line.mid(eq + 1).trimmed();
    if (key == QLatin1String("Type")) entry.type = value;
    else if (key == QLatin1String("Name")) entry.name = value;
    else if (key == QLatin1String("Icon")) entry.icon = value;
    else if (key == QLatin1String("NoDisplay")) entry.noDisplay = value == QLatin1String("true");
  }
  if (!sawGroup) return std::nullopt;
  const QString absolute = QFileInfo(path).absoluteFilePath();
  for (const QString& folder : DesktopEntries::applicationFolders()) {
    const QString prefix = QDir(folder).absolutePath() + QLatin1Char('/');
    if (absolute.startsWith(prefix)) {
      entry.id = absolute.mid(prefix.size()).replace(QLatin1Char('/'), QLatin1Char('-'));
      break;
    }
  }
  if (entry.id.isEmpty()) entry.id = QFileInfo(path).fileName();
  entry.id.chop(int(QStringLiteral(".desktop").size()));
  return entry;
}

bool registerLauncherFile(AppSettings& settings, const QString& path) {
  const std::optional<LauncherEntryFile> entry = readEntryFile(path);
  if (!entry || entry->type != QLatin1String("Application") || entry->id.trimmed().isEmpty()) return false;
  addUserRecognizedGameLauncher(settings, entry->id);
  return true;
}

void rememberRunningApplications(const QList<RunningApplication>& running) {
  QMutexLocker lock(&g_runningLock);
  g_lastRunning = running;
}

AppInfo appInfo(const QString& bundleID) {
  QList<RunningApplication> running;
  {
    QMutexLocker lock(&g_runningLock);
    running = g_lastRunning;
  }
  return appInfo(bundleID, running);
}

AppInfo appInfo(const QString& bundleID, const QList<RunningApplication>& running) {
  for (const RunningApplication& app : running) {
    if (app.bundleIdentifier != bundleID) continue;
    return {bundleID, app.localizedName.isEmpty() ? bundleID : app.localizedName, launcherIcon(app.iconName)};
  }
  if (const QString path = installedEntryPath(bundleID); !path.isEmpty()) {
    if (const std::optional<LauncherEntryFile> entry = readEntryFile(path))
      return {bundleID, entry->name.isEmpty() ? bundleID : entry->name, launcherIcon(entry->icon)};
  }
  return {bundleID, bundleID, QIcon()};
}

}  // namespace LauncherPickers
