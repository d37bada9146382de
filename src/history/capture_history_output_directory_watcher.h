#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class NotificationCenter;

// Watches the recording output folder, and every other folder the history has files in (each
// folder itself, not its subfolders), for entries that are added, renamed, moved away, deleted or
// written, and for the output folder's own move or deletion, and asks the capture history for a
// forced reconciliation 0.2 s after the last event of a burst; also whenever the application
// becomes active. A rename it sees (the old and the new name paired by the event's cookie) is
// handed to the history at once: the folder's own word that the file under the old name now
// has the new one, whatever wrote it before. Follows "RecordingConfigChanged" and the history's
// folders, and waits for the output folder access to be ready. One inotify instance, read on
// the main thread when it has events; the folders are looked at and the watches added on a
// pooled thread, so no thread waits at rest.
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
    // The folders other than the output folder that hold files of the history (main thread), and
    // the signal source that says they may have changed (may be null).
    std::function<QStringList()> followedFolders;
    // Calls its argument whenever those may have changed (main thread); optional.
    std::function<void(std::function<void()>)> observeFollowedFolders;
    // Whether a file of the history is at the path (main thread): events in folders other than
    // the output folder count only for those.
    std::function<bool(const QString& path)> holdsRecord;
    // The file at `from` was renamed to `to` (main thread).
    std::function<void(const QString& from, const QString& to)> followRename;
    // Hands the history a way to have the events waiting in the watch read at once (main
    // thread), so that a look about to be written to sees every rename made before it; optional.
    std::function<void(std::function<void()>)> offerCatchUp;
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
