#include "history/capture_history_output_directory_watcher.h"

#include "history/log_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "settings/store/recording_output_directory_access.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QSet>
#include <QGuiApplication>
#include <QMutex>
#include <QPointer>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {
const QString kWatcherTag = QStringLiteral("[QuilloraTCC] CaptureHistoryOutputDirectoryWatcher ");
constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// The other folders: what happens to their entries, and when the folder itself goes (a folder
// made anew under its name is watched in its place).
constexpr uint32_t kFollowedMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                   IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// An inotify instance and the folder each of its watches is on; fd -1: none.
struct OpenedWatch {
  int fd = -1;
  int outputWatch = -1;
  QHash<int, QString> folders;
};
}  // namespace

// Everything of the watch itself, on the main thread: the inotify instance is read there when it
// has events (no thread waits on it). Looking at the folder and adding the watch, which can take
// long on a slow or unreachable volume, run on a pooled thread.
class CaptureHistoryOutputDirectoryWatcher::Worker : public QObject {
 public:
  Worker(CaptureHistoryOutputDirectoryWatcher& owner, const Environment& env) : m_owner(owner), m_env(env) {
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(debounceMs);
    QObject::connect(&m_debounce, &QTimer::timeout, this, [this] { m_owner.notifyHistoryStore(); });
    m_restart.setSingleShot(true);
    m_restart.setInterval(restartDelayMs);
    QObject::connect(&m_restart, &QTimer::timeout, this, [this] { watchOutputDirectory(); });
  }
  ~Worker() override {
    m_probe.waitForFinished();
    stopWatching();
  }

  void restartWatching() {
    stopWatching();
    m_restart.start();
  }

  void stopWatching() {
    ++m_generation;  // a watch still being opened is dropped when it arrives
    m_debounce.stop();
    m_notifier.reset();
    if (m_fd >= 0) ::close(m_fd);  // closing the inotify instance drops its watches
    m_fd = -1;
    m_outputWatch = -1;
    m_folders.clear();
    m_movedFrom.clear();
    setWatched(QString());
  }

  void forgetLastWatchedPath() { m_lastWatchedPath.reset(); }

  // The events waiting in the watch, read now rather than on the event loop's next turn.
  void catchUp() {
    if (m_fd >= 0 && !m_draining) drainEvents();
  }

  void scheduleDebouncedReconcile() { m_debounce.start(); }

  QString watched() const {
    QMutexLocker lock(&m_watchedMutex);
    return m_watched;
  }

 private:
  void setWatched(const QString& path) {
    QMutexLocker lock(&m_watchedMutex);
    m_watched = path;
  }

  // One look at a time: a restart asked for meanwhile looks again once it is back.
  void watchOutputDirectory() {
    if (m_probe.isRunning()) {
      m_probeAgain = true;
      return;
    }
    const quint64 generation = m_generation;
    QPointer<Worker> self(this);
    const Environment* env = &m_env;  // outlives the look: the worker waits for it as it goes
    // The history's folders are read here, on the main thread; looked at on the pooled one.
    QStringList followed = m_env.followedFolders ? m_env.followedFolders() : QStringList();
    followed.removeDuplicates();
    m_followed = followed;
    m_probe = QtConcurrent::run([self, generation, env, followed] {
      std::optional<QString> path;
      const OpenedWatch opened = openWatch(*env, followed, path);
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [self, generation, opened, path] {
            if (!self || self->m_generation != generation || self->m_probeAgain) {
              if (opened.fd >= 0) ::close(opened.fd);
              if (self && self->m_probeAgain) {
                self->m_probeAgain = false;
                self->watchOutputDirectory();
              }
              return;
            }
            self->watchOpened(opened, path);
          },
          Qt::QueuedConnection);
    });
  }

 public:
  // The history's folders may have changed: watched afresh when they have.
  void followedFoldersMayHaveChanged() {
    if (!m_env.followedFolders || m_fd < 0) return;
    QStringList now = m_env.followedFolders();
    now.removeDuplicates();
    if (QSet<QString>(now.cbegin(), now.cend()) == QSet<QString>(m_followed.cbegin(), m_followed.cend())) return;
    restartWatching();
  }

 private:

  // On a pooled thread: the inotify instance watching the output folder, or -1 (`path`: the folder
  // looked at, when it was a folder that could be probed).
  static OpenedWatch openWatch(const Environment& env, const QStringList& followed, std::optional<QString>& path) {
    OpenedWatch opened;
    if (!env.isAccessReady()) return opened;
    if (!env.isConfiguredOutputDirectoryProbeSafe()) {
      qlog(kWatcherTag + QStringLiteral("skip watch (no scope for protected output folder)"));
      return opened;
    }
    const QString folder = env.resolvedOutputDirectory();
    if (env.failedWatchPath() == folder) return opened;
    if (!env.isProbeSafePath(folder) || !QFileInfo(folder).isDir()) {
      qlog(kWatcherTag + QStringLiteral("not watching (missing, not a directory, or no access) path=") + folder);
      return opened;
    }
    path = folder;
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    const int outputWatch = fd < 0 ? -1 : ::inotify_add_watch(fd, QFile::encodeName(folder).constData(), kWatchMask);
    if (outputWatch < 0) {
      if (fd >= 0) ::close(fd);
      env.noteWatchOpenFailure(folder);
      return opened;
    }
    opened.fd = fd;
    opened.outputWatch = outputWatch;
    opened.folders.insert(outputWatch, folder);
    // A folder that cannot be watched (gone, no access) only goes unwatched.
    for (const QString& other : followed) {
      if (other == folder || !env.isProbeSafePath(other) || !QFileInfo(other).isDir()) continue;
      const int watch = ::inotify_add_watch(fd, QFile::encodeName(other).constData(), kFollowedMask);
      if (watch >= 0 && !opened.folders.contains(watch)) opened.folders.insert(watch, other);
    }
    return opened;
  }

  void watchOpened(const OpenedWatch& opened, const std::optional<QString>& path) {
    if (path) m_lastWatchedPath = path;
    if (opened.fd < 0) return;
    qlog(kWatcherTag + QStringLiteral("watching path=") + *path);
    if (opened.folders.size() > 1)
      qlog(kWatcherTag + QStringLiteral("watching the history's other folders count=") +
           QString::number(opened.folders.size() - 1));
    m_fd = opened.fd;
    m_outputWatch = opened.outputWatch;
    m_folders = opened.folders;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { drainEvents(); });
    setWatched(*path);
  }

  void drainEvents() {
    // What it tells the history may make the history look again (a catch-up): not from in here.
    m_draining = true;
    const auto drained = qScopeGuard([this] { m_draining = false; });
    alignas(inotify_event) char buffer[16384];
    bool any = false;
    QList<QPair<QString, QString>> renames;
    QStringList gone;  // followed folders whose watch no longer watches what their name is
    for (;;) {
      const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += ssize_t(sizeof(inotify_event)) + event->len;
        const bool inOutput = event->wd == m_outputWatch;
        if (!inOutput && (event->mask & (IN_MOVE_SELF | IN_DELETE_SELF | IN_IGNORED)) && m_folders.contains(event->wd)) {
          // Moved or removed: what it reports from here on is not under its name.
          gone.append(m_folders.take(event->wd));
          if (!(event->mask & IN_IGNORED)) ::inotify_rm_watch(m_fd, event->wd);
          any = true;
          continue;
        }
        const QString folder = m_folders.value(event->wd);
        const QString name = event->len ? QFile::decodeName(event->name) : QString();
        const QString path = folder.isEmpty() || name.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
        if (event->mask & IN_MOVED_FROM) {
          // Its other half, IN_MOVED_TO with the same cookie, follows at once when the new name
          // is in a watched folder; one that never comes was a move out of them.
          if (m_movedFrom.size() > 256) m_movedFrom.clear();
          m_movedFrom.insert(event->cookie, path);
        }
        if ((event->mask & IN_MOVED_TO) && m_movedFrom.contains(event->cookie)) {
          const QString from = m_movedFrom.take(event->cookie);
          if (!from.isEmpty() && !path.isEmpty() && !(event->mask & IN_ISDIR)) renames.append({from, path});
        }
        // Elsewhere than the output folder, only what concerns a file of the history counts.
        if (inOutput || (event->mask & (IN_IGNORED | IN_Q_OVERFLOW)) ||
            (!path.isEmpty() && m_env.holdsRecord && m_env.holdsRecord(path)))
          any = true;
      }
    }
    for (const auto& [from, to] : renames) {
      // A swap (a file put in place of another in one step, as a safe save does) renames nothing,
      // and a file given a hidden name is a save's staging file, not the user's rename.
      if (renames.contains(QPair<QString, QString>(to, from)) || QFileInfo(to).fileName().startsWith(QLatin1Char('.')))
        continue;
      if (m_env.holdsRecord && !m_env.holdsRecord(from)) continue;
      qlog(kWatcherTag + QStringLiteral("rename seen from=") + from + QStringLiteral(" to=") + to);
      if (m_env.followRename) m_env.followRename(from, to);
      any = true;
    }
    // A folder made anew under the name (moved away and back, removed and made again) is watched.
    for (const QString& folder : gone) addFollowedWatch(folder);
    if (any) scheduleDebouncedReconcile();
  }

  void addFollowedWatch(const QString& folder) {
    if (m_fd < 0 || !m_env.isProbeSafePath(folder) || !QFileInfo(folder).isDir()) return;
    const int watch = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), kFollowedMask);
    if (watch >= 0 && watch != m_outputWatch) m_folders.insert(watch, folder);
  }

  CaptureHistoryOutputDirectoryWatcher& m_owner;
  const Environment& m_env;
  QTimer m_debounce{this};
  QTimer m_restart{this};
  int m_fd = -1;
  int m_outputWatch = -1;
  QHash<int, QString> m_folders;          // each watch's folder
  QHash<quint32, QString> m_movedFrom;    // by cookie: the old name of a rename seen half
  QStringList m_followed;                 // the history's folders when the watches were added
  quint64 m_generation = 0;
  QFuture<void> m_probe;
  bool m_probeAgain = false;
  bool m_draining = false;
  std::unique_ptr<QSocketNotifier> m_notifier;
  std::optional<QString> m_lastWatchedPath;
  mutable QMutex m_watchedMutex;
  QString m_watched;
};

CaptureHistoryOutputDirectoryWatcher::Environment CaptureHistoryOutputDirectoryWatcher::Environment::standard() {
  using Access = RecordingOutputDirectoryAccess;
  Environment env;
  env.center = &NotificationCenter::defaultCenter();
  env.isAccessReady = [] { return Access::isAccessReady(); };
  env.isConfiguredOutputDirectoryProbeSafe = [] { return Access::isConfiguredOutputDirectoryProbeSafe(); };
  env.resolvedOutputDirectory = [] { return Access::existingOutputDirectoryURL(); };
  env.isProbeSafePath = [](const QString& path) { return Access::isProbeSafePath(path); };
  env.failedWatchPath = [] { return Access::failedWatchPath(); };
  env.clearFailedWatchPath = [] { Access::clearFailedWatchPath(); };
  env.noteWatchOpenFailure = [](const QString& path) { Access::noteWatchOpenFailure(path); };
  env.requestForcedReconcile = [] { LogManager::shared().requestReconcile(true); };
  env.followedFolders = [] { return LogManager::shared().recordFolders(); };
  env.observeFollowedFolders = [](std::function<void()> changed) {
    QObject::connect(&LogManager::shared(), &HistoryFileStore::eventsChanged, &LogManager::shared(), std::move(changed));
  };
  env.holdsRecord = [](const QString& path) { return LogManager::shared().holdsRecordAt(path); };
  env.followRename = [](const QString& from, const QString& to) { LogManager::shared().followRename(from, to); };
  env.offerCatchUp = [](std::function<void()> catchUp) { LogManager::shared().setFolderCatchUp(std::move(catchUp)); };
  return env;
}

CaptureHistoryOutputDirectoryWatcher& CaptureHistoryOutputDirectoryWatcher::shared() {
  static auto* instance = new CaptureHistoryOutputDirectoryWatcher(Environment::standard());
  return *instance;
}

CaptureHistoryOutputDirectoryWatcher::CaptureHistoryOutputDirectoryWatcher(Environment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment)) {
  m_worker = new Worker(*this, m_env);
}

CaptureHistoryOutputDirectoryWatcher::~CaptureHistoryOutputDirectoryWatcher() {
  for (quint64 token : m_notificationTokens) m_env.center->removeObserver(token);
  delete m_worker;
}

void CaptureHistoryOutputDirectoryWatcher::runOnWorker(std::function<void(Worker&)> step) {
  Worker* worker = m_worker;
  QMetaObject::invokeMethod(worker, [worker, step = std::move(step)] { step(*worker); }, Qt::QueuedConnection);
}

QString CaptureHistoryOutputDirectoryWatcher::watchedPath() const { return m_worker->watched(); }

void CaptureHistoryOutputDirectoryWatcher::start() {
  registerObservers();
  if (m_env.isAccessReady()) {
    runOnWorker([](Worker& w) { w.restartWatching(); });
    return;
  }
  qlog(kWatcherTag + QStringLiteral("deferred until access ready"));
  if (m_readyObserverAdded) return;
  m_readyObserverAdded = true;
  m_notificationTokens.push_back(m_env.center->addObserver(
      kRecordingOutputDirectoryAccessDidBecomeReady,
      [this](const Notification&) { runOnWorker([](Worker& w) { w.restartWatching(); }); }, nullptr, this));
}

void CaptureHistoryOutputDirectoryWatcher::registerObservers() {
  if (m_observersRegistered) return;
  m_observersRegistered = true;
  if (m_env.offerCatchUp) {
    QPointer<CaptureHistoryOutputDirectoryWatcher> self(this);
    m_env.offerCatchUp([self] {
      if (self) self->m_worker->catchUp();
    });
  }
  if (m_env.observeFollowedFolders) {
    QPointer<CaptureHistoryOutputDirectoryWatcher> self(this);
    m_env.observeFollowedFolders([self] {
      if (self) self->runOnWorker([](Worker& w) { w.followedFoldersMayHaveChanged(); });
    });
  }
  m_notificationTokens.push_back(m_env.center->addObserver(
      QStringLiteral("RecordingConfigChanged"),
      [this](const Notification&) {
        runOnWorker([this](Worker& w) {
          w.forgetLastWatchedPath();
          m_env.clearFailedWatchPath();
          w.restartWatching();
        });
      },
      nullptr, this));
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QObject::connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
      if (state == Qt::ApplicationActive) runOnWorker([](Worker& w) { w.scheduleDebouncedReconcile(); });
    });
  }
}

void CaptureHistoryOutputDirectoryWatcher::notifyHistoryStore() {
  // Called on the main thread, from the worker's debounce; the request is made as a task of its own.
  QPointer<CaptureHistoryOutputDirectoryWatcher> self(this);
  Scheduler::main().async([self] {
    if (!self) return;
    qlog(kWatcherTag + QStringLiteral("schedule reconcile"));
    if (self->m_env.requestForcedReconcile) self->m_env.requestForcedReconcile();
  });
}
