#include "platform/desktop/running_applications.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

// The desktop file the process was launched from, when the launcher meant this process: the
// variable is inherited by every child, so a child's copy would name its parent's application.
std::optional<QString> launchedDesktopFileID(qint32 pid) {
  const std::optional<QString> path = ProcessEnvironment::value(pid, QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE"));
  if (!path || path->isEmpty()) return std::nullopt;
  const std::optional<QString> forPid = ProcessEnvironment::value(pid, QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE_PID"));
  if (forPid && forPid->toLongLong() != pid) return std::nullopt;
  QString id = QFileInfo(*path).fileName();
  if (id.endsWith(QLatin1String(".desktop"))) id.chop(8);
  if (id.isEmpty()) return std::nullopt;
  return id;
}

const DesktopEntry* entryWithId(const QList<DesktopEntry>& entries, const QString& id) {
  for (const DesktopEntry& entry : entries)
    if (entry.id == id) return &entry;
  return nullptr;
}

}  // namespace

namespace RunningApplications {

Identity identify(qint32 pid, const QString& windowClass, const QList<DesktopEntry>& entries) {
  if (pid > 0 && pid == qint32(QCoreApplication::applicationPid()))
    return {kOwnBundleIdentifier, kOwnApplicationName, QStringLiteral("quillora")};
  const DesktopEntry* entry = nullptr;
  std::optional<QString> id = pid > 0 ? launchedDesktopFileID(pid) : std::nullopt;
  if (id) {
    entry = entryWithId(entries, *id);
  } else if (!windowClass.isEmpty()) {
    for (const DesktopEntry& candidate : entries) {
      if (candidate.startupWMClass == windowClass) {
        entry = &candidate;
        break;
      }
    }
    if (!entry) entry = entryWithId(entries, windowClass);
    id = entry ? entry->id : windowClass;
  }
  Identity identity;
  identity.bundleIdentifier = id;
  if (entry && !entry->name.isEmpty()) identity.name = entry->name;
  else if (!windowClass.isEmpty()) identity.name = windowClass;
  else identity.name = processName(pid);
  if (entry) identity.iconName = entry->icon;
  return identity;
}

QList<RunningApplication> fromWindowOwners(const QList<WindowOwnerFacts>& owners, const QList<DesktopEntry>& entries) {
  QList<RunningApplication> applications;
  QHash<qint32, qsizetype> index;
  struct Presence {
    bool managed = false;
    bool inTaskbar = false;
  };
  QHash<qint32, Presence> presence;
  for (const WindowOwnerFacts& owner : owners) {
    if (owner.pid <= 0) continue;
    Presence& p = presence[owner.pid];
    p.managed = p.managed || owner.managed;
    p.inTaskbar = p.inTaskbar || (owner.managed && !owner.skipsTaskbar);
    if (index.contains(owner.pid)) {
      // A later window with a class can still name an owner whose first window had none.
      RunningApplication& known = applications[index.value(owner.pid)];
      if (!known.bundleIdentifier && !owner.windowClass.isEmpty()) {
        const Identity identity = identify(owner.pid, owner.windowClass, entries);
        known.bundleIdentifier = identity.bundleIdentifier;
        known.localizedName = identity.name;
        known.iconName = identity.iconName;
      }
      continue;
    }
    const Identity identity = identify(owner.pid, owner.windowClass, entries);
    RunningApplication application;
    application.processIdentifier = owner.pid;
    application.bundleIdentifier = identity.bundleIdentifier;
    application.localizedName = identity.name;
    application.iconName = identity.iconName;
    index.insert(owner.pid, applications.size());
    applications << application;
  }
  for (RunningApplication& application : applications) {
    const Presence p = presence.value(application.processIdentifier);
    application.activationPolicy = p.inTaskbar  ? RunningApplication::ActivationPolicy::regular
                                   : p.managed ? RunningApplication::ActivationPolicy::accessory
                                               : RunningApplication::ActivationPolicy::prohibited;
  }
  return applications;
}

qint32 parentProcessID(qint32 pid) {
  if (pid <= 0) return 0;
  QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return 0;
  const QByteArray stat = file.read(4096);
  // "pid (comm) state ppid ...": the name may hold spaces and parentheses, so read after the last ')'.
  const qsizetype close = stat.lastIndexOf(')');
  if (close < 0) return 0;
  const QList<QByteArray> fields = stat.mid(close + 1).trimmed().split(' ');
  if (fields.size() < 2) return 0;
  bool ok = false;
  const qint32 parent = fields.at(1).toInt(&ok);
  return ok ? parent : 0;
}

QString processName(qint32 pid) {
  if (pid <= 0) return {};
  QFile file(QStringLiteral("/proc/%1/comm").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromLocal8Bit(file.read(256)).trimmed();
}

}  // namespace RunningApplications
