#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class NotificationCenter;

// Watches the recording output folder (the folder itself, not its subfolders) for entries that
// are added, renamed, moved away or deleted, and for the folder's own move or deletion, and asks
// the capture history for a forced reconciliation 0.2 s after the last event of a burst; also
// whenever the application becomes active. Follows "RecordingConfigChanged" and waits for the
// output folder access to be ready. One inotify watch, read on the main thread when it has events;
// the folder is looked at and the watch added on a pooled thread, so no thread waits at rest.
class CaptureHistoryOutputDirectoryWatcher : public QObject {
  Q_OBJECT
 public:
  // What the watcher asks of its neighbours; standard() wires the real ones.
  struct Environment {
    NotificationCenter* center = nullptr;
    std::function<bool()> isAccessReady;
    std::function<bool()> isConfiguredOutputDirectoryProbeSafe;
    std::function<QString()> resolvedOutputDirectory;
    std::function<bool(const QString&)> isProbeSafePath;
    std::function<std::optional<QString>()> failedWatchPath;
    std::function<void()> clearFailedWatchPath;
    std::function<void(const QString&)> noteWatchOpenFailure;
    std::function<void()> requestForcedReconcile;  // called on the main thread
    static Environment standard();
  };

  static CaptureHistoryOutputDirectoryWatcher& shared();
  explicit CaptureHistoryOutputDirectoryWatcher(Environment environment, QObject* parent = nullptr);
  ~CaptureHistoryOutputDirectoryWatcher() override;

  static constexpr int debounceMs = 200;
  static constexpr int restartDelayMs = 50;

  // Main thread, once at start-up.
  void start();

  // The folder being watched now (empty: none). Any thread.
  QString watchedPath() const;

 private:
  class Worker;
  void registerObservers();
  void runOnWorker(std::function<void(Worker&)> step);
  void notifyHistoryStore();

  Environment m_env;
  Worker* m_worker = nullptr;  // main thread
  bool m_observersRegistered = false;
  bool m_readyObserverAdded = false;
  std::vector<quint64> m_notificationTokens;
};
