#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class InstanceChannelServer;
class Scheduler;
class SingleInstanceLock;

// Keeps the application to one running copy per user. The first copy holds the lock file (its
// process id inside, flock held for its lifetime) and listens on a local socket beside it; a
// later copy finds the lock held, hands over what it was started with and quits.
class SingleInstanceManager : public QObject {
  Q_OBJECT
 public:
  static const QString lockName;  // "com.orbitalquarry.Quillora.SingleInstance"

  // folder: where the lock file and the socket live (the user's runtime folder).
  SingleInstanceManager(const QString& folder, Scheduler& scheduler, QObject* parent = nullptr);
  ~SingleInstanceManager() override;
  static SingleInstanceManager& shared();

  QString lockFilePath() const;  // folder + "/" + lockName + ".lock"
  QString socketPath() const;
  bool isFirstInstance() const { return m_isFirstInstance; }
  bool holdsLock() const;

  // True when this process now holds the lock; false when another copy runs (or the lock
  // cannot be had), after queueing the "already running" alert.
  bool acquireLock();
  // The lock file's text while another copy holds the lock, else none.
  std::optional<QString> checkExistingInstance() const;
  // Queues the alert offering to bring the running copy forward. In the running copy itself
  // (a later copy handed over to it) `openSettings` is what "Open Settings" does.
  void showAlreadyRunningAlert(std::function<void()> openSettings = {});
  // Asks the running copy to come forward and hands it `urls`; waits at most 1.5 s. For a copy
  // that is about to quit.
  bool bringExistingInstanceToFront(const QList<QUrl>& urls = {});
  // Hands the running copy an action (its launcher name) to perform, with `urls` to open. A copy
  // that is still starting has the lock before it can answer: its answer is waited for up to
  // actionHandOffTimeoutMs, and one not yet listening is asked again for up to
  // actionConnectRetryMs. False, with the reason in *error, when it was not taken.
  bool handActionToExistingInstance(const QString& action, const QList<QUrl>& urls, QString* error = nullptr);
  // In the running copy: what takes an action a later copy hands over; false refuses it. None:
  // every such action is refused.
  void setActionTaker(std::function<bool(const QString& action)> taker);
  // Holder only: removes the lock file and drops the lock. A process that never held it leaves
  // the file alone.
  void releaseLock();

  // Set once termination has begun: alerts still queued are dropped, as the process is ending.
  void setTerminating() { m_terminating = true; }

  static constexpr int handOffTimeoutMs = 1500;
  static constexpr int actionHandOffTimeoutMs = 15000;
  static constexpr int actionConnectRetryMs = 3000;

 signals:
  // A second copy asked this one to come forward, handing over these URLs.
  void handOffReceived(const QList<QUrl>& urls);

 private:
  void refuse(const QString& owner);
  bool finishAcquire(const QString& previousContent, const QString& successLine);

  QString m_folder;
  Scheduler& m_scheduler;
  std::unique_ptr<SingleInstanceLock> m_lock;
  InstanceChannelServer* m_server = nullptr;
  std::function<bool(const QString&)> m_actionTaker;
  bool m_isFirstInstance = false;
  bool m_terminating = false;
};
