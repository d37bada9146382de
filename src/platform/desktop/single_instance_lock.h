#pragma once

#include <QString>
#include <optional>

// The lock that keeps the application to one running copy per user: a small file holding the
// owner's process id, locked with flock(2) for as long as the owner runs. The kernel lock, not
// the text, decides who runs: a file left by a crash, naming a dead or unrelated process, or
// holding anything else, is simply taken over. The file is never opened through a symbolic link.
class SingleInstanceLock {
 public:
  enum class Outcome { acquired, heldByAnother, openFailed };
  struct Attempt {
    Outcome outcome = Outcome::openFailed;
    QString ownerText;        // heldByAnother: what the owner wrote (its process id)
    QString previousContent;  // acquired: what the file held before (empty when new or empty)
    QString error;            // openFailed: why
  };

  explicit SingleInstanceLock(const QString& path);
  ~SingleInstanceLock();  // closes the handle; the kernel drops the lock with it
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  QString path() const { return m_path; }
  bool isHeld() const { return m_fd >= 0; }

  // Takes the lock and writes this process's id as decimal text, nothing else.
  Attempt tryAcquire();
  // The file's text while another process holds the lock; none when nobody does.
  std::optional<QString> ownerWhileHeldByAnother() const;
  // Removes whatever sits at the path (a link itself, never its target). For clearing a path
  // that could not be opened; never while another process holds the lock.
  bool removeUnopenable();
  // Holder only: removes the file (when it is still ours) and drops the lock. Returns whether
  // this object held it.
  bool release();

 private:
  QString m_path;
  int m_fd = -1;
};
