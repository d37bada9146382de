#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <ctime>
#include <memory>
#include <sys/types.h>

// What is at the names a desktop that writes over a file of its name may pick during a request
// (KDE's: Screenshot_<yyyyMMdd>_<HHmmss>.png for the second it saves, in `folder`), kept from it
// for as long as the request may still be answered: each entry (a file, a link) is moved aside to
// a hidden sibling in the same folder, so that the desktop writes a file of its own there; nothing
// is copied and nothing can fail to be written back. putBack() returns each to its name once the
// desktop's file has gone (to another request of this process still open over that name, if one
// is). Where an entry could not be moved aside, its bytes (up to a bound; a link's target's) are
// kept instead, and putBack() puts back one written over in place (through a hidden sibling
// renamed over it, so a crash leaves the one or the other whole) and removes a file made at a
// dangling link's target. It may be called again (for a late answer); thread-safe.
class KeptNames {
 public:
  // An entry moved aside: where the desktop writes, and where the entry waits meanwhile.
  struct Aside {
    QString name;
    QString aside;
  };

  // The names of every second from `from` to `from` + `seconds`, both included.
  KeptNames(const QString& folder, const QDateTime& from, int seconds);
  ~KeptNames();
  KeptNames(const KeptNames&) = delete;
  KeptNames& operator=(const KeptNames&) = delete;

  // Entries a run that ended moved aside for a request of its own, now this process's to put back
  // (nothing more is moved aside for them).
  static std::shared_ptr<KeptNames> adopt(const QList<Aside>& entries);

  int putBack();
  // The entries moved aside now, to be named in the request's record.
  QList<Aside> asideNow() const;
  // The user's files that are not at their names as they were after putBack(), in plain words:
  // written over and not put back (lost), or still at the hidden name they were moved aside to.
  QStringList troubles() const;

  // From now on nothing more is moved aside, by any of them: the process is leaving.
  static void stopKeeping();

  // Returns to their names the entries a process that ended before putting them back left moved
  // aside in `folder`, whatever second they are named for; how many. Entries this process moved
  // aside (or adopted), and those of another copy still running or of a process in `spared`, are
  // left to them. One whose name is taken meanwhile stays, and is said once a run.
  static int returnLeftAside(const QString& folder, const QSet<qint64>& spared = {});

 private:
  KeptNames() = default;
  struct Kept {
    QString name;   // where the desktop writes
    QString aside;  // where the entry waits while the request runs (empty: not moved, or back)
    QString path;   // what it writes: the file there, or a link's target
    bool moved = false;    // out of the way while the request runs; nothing of it was read
    bool existed = false;  // (not moved) a file is at `path`, whose bytes are kept
    QByteArray bytes;
    mode_t mode = 0;
    dev_t device = 0;
    ino_t inode = 0;
    timespec times[2]{};
  };
  bool covers(const QString& name) const;
  bool mendWrittenOver(Kept& kept);

  QString m_folder;
  QDateTime m_from, m_to;
  timespec m_taken{};
  QList<Kept> m_kept;
  QStringList m_lost;  // written over, and could not be put back
};
