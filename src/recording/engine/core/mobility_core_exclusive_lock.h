#pragma once

#include <QString>
#include <QUrl>

// The one-capture-at-a-time lock, across every engine and every process of the user: an
// advisory flock on a file in the user's runtime folder. The lock belongs to this object's own
// open of the file, so two objects exclude each other even inside one process; a process that
// dies releases it. Not guarded: one owner, one thread.
class MobilityCoreExclusiveLock {
 public:
  explicit MobilityCoreExclusiveLock(const QString& lockName);
  ~MobilityCoreExclusiveLock();
  MobilityCoreExclusiveLock(const MobilityCoreExclusiveLock&) = delete;
  MobilityCoreExclusiveLock& operator=(const MobilityCoreExclusiveLock&) = delete;

  int fd() const { return m_fd; }
  QUrl lockFileURL() const { return m_lockFileURL; }

  // True when this object holds the lock (again, if it held it already). False when another
  // holder has it, or when the file cannot be opened (logged apart); the next try reopens.
  bool tryLock();
  void unlock();

 private:
  int m_fd = -1;
  QUrl m_lockFileURL;
  bool m_validName = true;
};
