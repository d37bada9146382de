#include "history/capture_history_output_directory_watcher.h"

#include "history/log_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "settings/store/recording_output_directory_access.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutex>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {
const QString kWatcherTag = QStringLiteral("[QuilloraTCC] CaptureHistoryOutputDirectoryWatcher ");
constexpr uint32_t kWatchMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
}  // namespace

// Everything of the watch itself: touched only on the watch thread.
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
  ~Worker() override { stopWatching(); }

  void restartWatching() {
    stopWatching();
    m_restart.start();
  }

  void stopWatching() {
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

  void watchOutputDirectory() {
    if (!m_env.isAccessReady()) return;
    if (!m_env.isConfiguredOutputDirectoryProbeSafe()) {
      qlog(kWatcherTag + QStringLiteral("skip watch (no scope for protected output folder)"));
      return;
    }
    const QString path = m_env.resolvedOutputDirectory();
    if (m_env.failedWatchPath() == path) return;
    if (!m_env.isProbeSafePath(path) || !QFileInfo(path).isDir()) {
      qlog(kWatcherTag + QStringLiteral("not watching (missing, not a directory, or no access) path=") + path);
      return;
    }
    m_lastWatchedPath = path;
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0 || ::inotify_add_watch(fd, QFile::encodeName(path).constData(), kWatchMask) < 0) {
      if (fd >= 0) ::close(fd);
      m_env.noteWatchOpenFailure(path);
      return;
    }
    qlog(kWatcherTag + QStringLiteral("watching path=") + path);
    m_fd = fd;
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { drainEvents(); });
    setWatched(path);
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
  m_thread.setObjectName(QStringLiteral("com.quillora.captureHistory.outputWatch"));
  m_worker = new Worker(*this, m_env);
  m_worker->moveToThread(&m_thread);
  QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
  m_thread.start(QThread::LowPriority);
}

CaptureHistoryOutputDirectoryWatcher::~CaptureHistoryOutputDirectoryWatcher() {
  for (quint64 token : m_notificationTokens) m_env.center->removeObserver(token);
  m_thread.quit();
  m_thread.wait();
}

void CaptureHistoryOutputDirectoryWatcher::runOnWatchThread(std::function<void(Worker&)> step) {
  Worker* worker = m_worker;
  QMetaObject::invokeMethod(worker, [worker, step = std::move(step)] { step(*worker); }, Qt::QueuedConnection);
}

QString CaptureHistoryOutputDirectoryWatcher::watchedPath() const { return m_worker->watched(); }

void CaptureHistoryOutputDirectoryWatcher::start() {
  registerObservers();
  if (m_env.isAccessReady()) {
    runOnWatchThread([](Worker& w) { w.restartWatching(); });
    return;
  }
  qlog(kWatcherTag + QStringLiteral("deferred until access ready"));
  if (m_readyObserverAdded) return;
  m_readyObserverAdded = true;
  m_notificationTokens.push_back(m_env.center->addObserver(
      kRecordingOutputDirectoryAccessDidBecomeReady,
      [this](const Notification&) { runOnWatchThread([](Worker& w) { w.restartWatching(); }); }, nullptr, this));
}

void CaptureHistoryOutputDirectoryWatcher::registerObservers() {
  if (m_observersRegistered) return;
  m_observersRegistered = true;
  m_notificationTokens.push_back(m_env.center->addObserver(
      QStringLiteral("RecordingConfigChanged"),
      [this](const Notification&) {
        runOnWatchThread([this](Worker& w) {
          w.forgetLastWatchedPath();
          m_env.clearFailedWatchPath();
          w.restartWatching();
        });
      },
      nullptr, this));
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QObject::connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
      if (state == Qt::ApplicationActive) runOnWatchThread([](Worker& w) { w.scheduleDebouncedReconcile(); });
    });
  }
}

void CaptureHistoryOutputDirectoryWatcher::notifyHistoryStore() {
  // Called on the watch thread; the request is made on the main thread.
  QPointer<CaptureHistoryOutputDirectoryWatcher> self(this);
  Scheduler::main().async([self] {
    if (!self) return;
    qlog(kWatcherTag + QStringLiteral("schedule reconcile"));
    if (self->m_env.requestForcedReconcile) self->m_env.requestForcedReconcile();
  });
}
