#include "history/capture_history_output_directory_watcher.h"

#include "history/log_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "settings/store/recording_output_directory_access.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFuture>
#include <QGuiApplication>
#include <QMutex>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {
const QString kWatcherTag = QStringLiteral("[QuilloraTCC] CaptureHistoryOutputDirectoryWatcher ");
constexpr uint32_t kWatchMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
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
    if (m_fd >= 0) ::close(m_fd);  // closing the inotify instance drops its watch
    m_fd = -1;
    setWatched(QString());
  }

  void forgetLastWatchedPath() { m_lastWatchedPath.reset(); }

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
    m_probe = QtConcurrent::run([self, generation, env] {
      std::optional<QString> path;
      const int fd = openWatch(*env, path);
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [self, generation, fd, path] {
            if (!self || self->m_generation != generation || self->m_probeAgain) {
              if (fd >= 0) ::close(fd);
              if (self && self->m_probeAgain) {
                self->m_probeAgain = false;
                self->watchOutputDirectory();
              }
              return;
            }
            self->watchOpened(fd, path);
          },
          Qt::QueuedConnection);
    });
  }

  // On a pooled thread: the inotify instance watching the output folder, or -1 (`path`: the folder
  // looked at, when it was a folder that could be probed).
  static int openWatch(const Environment& env, std::optional<QString>& path) {
    if (!env.isAccessReady()) return -1;
    if (!env.isConfiguredOutputDirectoryProbeSafe()) {
      qlog(kWatcherTag + QStringLiteral("skip watch (no scope for protected output folder)"));
      return -1;
    }
    const QString folder = env.resolvedOutputDirectory();
    if (env.failedWatchPath() == folder) return -1;
    if (!env.isProbeSafePath(folder) || !QFileInfo(folder).isDir()) {
      qlog(kWatcherTag + QStringLiteral("not watching (missing, not a directory, or no access) path=") + folder);
      return -1;
    }
    path = folder;
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0 || ::inotify_add_watch(fd, QFile::encodeName(folder).constData(), kWatchMask) < 0) {
      if (fd >= 0) ::close(fd);
      env.noteWatchOpenFailure(folder);
      return -1;
    }
    return fd;
  }

  void watchOpened(int fd, const std::optional<QString>& path) {
    if (path) m_lastWatchedPath = path;
    if (fd < 0) return;
    qlog(kWatcherTag + QStringLiteral("watching path=") + *path);
    m_fd = fd;
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { drainEvents(); });
    setWatched(*path);
  }

  void drainEvents() {
    alignas(inotify_event) char buffer[4096];
    bool any = false;
    for (;;) {
      const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
      if (n <= 0) break;
      any = true;
    }
    if (any) scheduleDebouncedReconcile();
  }

  CaptureHistoryOutputDirectoryWatcher& m_owner;
  const Environment& m_env;
  QTimer m_debounce{this};
  QTimer m_restart{this};
  int m_fd = -1;
  quint64 m_generation = 0;
  QFuture<void> m_probe;
  bool m_probeAgain = false;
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
