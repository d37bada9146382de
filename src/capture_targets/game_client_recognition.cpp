#include "capture_targets/game_client_recognition.h"

#include "platform/capture/x11_window_list.h"
#include "platform/desktop/desktop_entries.h"
#include "platform/desktop/running_applications.h"
#include "platform/foundation/user_defaults.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>

namespace {

QMutex g_gameClientSystemLock;
GameClientSystem* g_gameClientSystem = nullptr;

// The decoded list of the stored bytes last seen: decoding (and its log line for an unreadable
// element) happens once per stored change, not once per window.
QList<UserRecognizedGameClientEntry> storedGameClients() {
  static QMutex lock;
  static QByteArray lastBytes;
  static QList<UserRecognizedGameClientEntry> lastEntries;
  static bool decoded = false;
  const QByteArray bytes = UserDefaults::standard().dataValue(QStringLiteral("UserRecognizedGameClients")).value_or(QByteArray());
  QMutexLocker locker(&lock);
  if (!decoded || bytes != lastBytes) {
    lastEntries = bytes.isEmpty() ? QList<UserRecognizedGameClientEntry>{} : UserRecognizedGameClientEntry::decodeAll(bytes);
    lastBytes = bytes;
    decoded = true;
  }
  return lastEntries;
}

bool nonEmptyText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// Whether launcherPID is pid's parent, grandparent, ... within eight lookups.
bool descendsFrom(qint32 pid, qint32 launcherPID, const std::function<qint32(qint32)>& parentOf) {
  qint32 current = pid;
  for (int lookup = 0; lookup < 8; ++lookup) {
    const qint32 parent = parentOf ? parentOf(current) : 0;
    if (parent < 1) return false;
    if (parent == launcherPID) return true;
    if (parent == current) return false;
    current = parent;
  }
  return false;
}

// Categories of installed entries, read from disk at most once a minute per id: the picker asks
// for every window on every poll.
QStringList installedCategories(const QString& applicationID) {
  static QMutex lock;
  static QHash<QString, std::pair<qint64, QStringList>> known;
  static QElapsedTimer clock = [] {
    QElapsedTimer timer;
    timer.start();
    return timer;
  }();
  {
    QMutexLocker locker(&lock);
    const auto found = known.constFind(applicationID);
    if (found != known.constEnd() && clock.elapsed() - found->first < 60000) return found->second;
  }
  const std::optional<DesktopEntry> entry = DesktopEntries::find(applicationID);
  const QStringList categories = entry ? entry->categories : QStringList{};
  QMutexLocker locker(&lock);
  known.insert(applicationID, {clock.elapsed(), categories});
  return categories;
}

bool isSteamGameValue(const std::optional<QString>& value) {
  return value && !value->trimmed().isEmpty() && value->trimmed() != QLatin1String("0");
}

}  // namespace

GameClientSystem GameClientSystem::standard() {
  GameClientSystem s;
  s.entries = &storedGameClients;
  s.runningApplications = [] { return X11WindowList::recent()->applications; };
  s.parentProcessID = &RunningApplications::parentProcessID;
  s.environmentValue = [](qint32 pid, const QString& name) { return ProcessEnvironment::value(pid, name); };
  s.desktopCategories = &installedCategories;
  return s;
}

namespace GameClientRecognition {

void setSystem(const GameClientSystem& system) {
  QMutexLocker lock(&g_gameClientSystemLock);
  delete g_gameClientSystem;
  g_gameClientSystem = new GameClientSystem(system);
}

GameClientSystem system() {
  QMutexLocker lock(&g_gameClientSystemLock);
  if (!g_gameClientSystem) g_gameClientSystem = new GameClientSystem(GameClientSystem::standard());
  return *g_gameClientSystem;
}

bool isKnownGameClientBundleID(const QString& bundleID) {
  if (bundleID == QLatin1String("com.ea.EALaunch") || bundleID == QLatin1String("com.ea.Origin")) return true;
  for (const char* prefix : {"com.ea.", "com.toontownrewritten.", "com.piratesonline.", "com.tlopo."})
    if (bundleID.startsWith(QLatin1String(prefix))) return true;
  const GameClientSystem s = system();
  return s.entries && UserRecognizedGameClientEntry::bundleIDSet(s.entries()).contains(bundleID);
}

bool isLinuxGame(const std::optional<QString>& bundleID, qint32 pid) {
  if (nonEmptyText(bundleID) && bundleID->startsWith(QLatin1String("steam_app_"), Qt::CaseInsensitive)) return true;
  const GameClientSystem s = system();
  if (pid > 0 && s.environmentValue &&
      (isSteamGameValue(s.environmentValue(pid, QStringLiteral("SteamAppId"))) ||
       isSteamGameValue(s.environmentValue(pid, QStringLiteral("SteamGameId")))))
    return true;
  return nonEmptyText(bundleID) && s.desktopCategories &&
         s.desktopCategories(*bundleID).contains(QLatin1String("Game"), Qt::CaseInsensitive);
}

std::optional<QString> bundleIDOfProcess(qint32 pid) {
  if (pid == 0) return std::nullopt;
  const GameClientSystem s = system();
  if (!s.runningApplications) return std::nullopt;
  for (const RunningApplication& app : s.runningApplications())
    if (app.processIdentifier == pid) return app.bundleIdentifier;
  return std::nullopt;
}

QList<qint32> runningProcessIDs(const QString& bundleIdentifier) {
  QList<qint32> pids;
  const GameClientSystem s = system();
  if (!s.runningApplications) return pids;
  for (const RunningApplication& app : s.runningApplications())
    if (app.bundleIdentifier && *app.bundleIdentifier == bundleIdentifier) pids << app.processIdentifier;
  return pids;
}

bool matchesUserRecognizedGameClient(const std::optional<QString>& bundleID, qint32 pid, const QString& ownerName) {
  const QString owner = ownerName.trimmed();
  std::optional<QString> windowBundle = bundleID;
  if (!nonEmptyText(windowBundle) && pid != 0) windowBundle = bundleIDOfProcess(pid);
  const GameClientSystem s = system();
  const QList<UserRecognizedGameClientEntry> entries = s.entries ? s.entries() : QList<UserRecognizedGameClientEntry>{};
  for (const UserRecognizedGameClientEntry& entry : entries) {
    if (nonEmptyText(entry.bundleID) && nonEmptyText(windowBundle) && *entry.bundleID == *windowBundle) return true;
    const bool sameOwner =
        !owner.isEmpty() && !entry.ownerName.isEmpty() && owner.compare(entry.ownerName, Qt::CaseInsensitive) == 0;
    if (sameOwner) {
      if (!entry.bundleID || windowBundle == entry.bundleID) return true;
      continue;
    }
    if (entry.role != UserRecognizedGameClientRole::launcher || !nonEmptyText(entry.bundleID) ||
        !entry.enableChildProcesses || pid == 0)
      continue;
    for (const qint32 launcher : runningProcessIDs(*entry.bundleID)) {
      if (pid > 0 && launcher > 0 && pid == launcher) return true;
      if (pid > 0 && launcher > 0 && descendsFrom(pid, launcher, s.parentProcessID)) return true;
    }
  }
  return false;
}

}  // namespace GameClientRecognition

std::optional<GameClientWindowIdentity> GameClientWindowIdentity::resolve(quint32 windowID) {
  const WindowServerSnapshot snapshot = X11WindowList::read();
  const WindowServerWindow* window = snapshot.window(windowID);
  if (!window) return std::nullopt;
  std::optional<QString> bundle = window->ownerBundleIdentifier;
  if (!nonEmptyText(bundle) && window->pid != 0) bundle = GameClientRecognition::bundleIDOfProcess(window->pid);
  if (bundle) {
    bundle = bundle->trimmed();
    if (bundle->isEmpty()) bundle.reset();
  }
  const QString owner = window->ownerName.trimmed();
  if (!bundle && owner.isEmpty()) return std::nullopt;
  GameClientWindowIdentity identity{bundle, owner, std::nullopt};
  const QString title = window->title.trimmed();
  const RunningApplication* app = snapshot.application(window->pid);
  if (!title.isEmpty()) identity.label = title;
  else if (app && !app->localizedName.isEmpty()) identity.label = app->localizedName;
  else if (!owner.isEmpty()) identity.label = owner;
  return identity;
}
