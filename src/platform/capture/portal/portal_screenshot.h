#pragma once

#include "platform/capture/portal/portal_request.h"

#include <QDateTime>
#include <QImage>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <ctime>
#include <functional>
#include <sys/types.h>
#include <utility>

// A client of org.freedesktop.portal.Screenshot: one non-interactive screenshot of the whole
// desktop, as the desktop writes it to a file and names it in its answer. Blocking, with a bound;
// never on the interface thread.
//
// The desktop writes that file for us alone (GNOME into the Pictures folder, as Screenshot.png,
// Screenshot-1.png, ...; KDE there too, as Screenshot_<date>_<time>.png, over whatever has that
// name, whose bytes are put back afterwards): a full, unredacted picture of every
// display, whatever part of it was wanted. So it is ours once read, and removed; but only a file
// that came into being after the request. A file the user had before, even one the answer names,
// is never touched.
namespace PortalScreenshot {

struct Result {
  PortalRequest::Answer answer;
  QImage image;    // the desktop's picture (success only)
  QString uri;     // where the desktop put it
  bool removed = false;  // the desktop's file was ours and is gone
  QStringList troubles;  // files of the user's the request took (KeptNames::troubles), said
};

Result take(int timeoutMs);

// The picture a portal's answer names: only a local, regular file is read, and only as an image.
QImage readAnswer(const QString& uri, QString* error);

// What the folders where a desktop writes its screenshots held just before a request, and when
// the request was made: enough to tell a file the desktop made for it from one that was there.
class FolderSnapshot {
 public:
  // Lists `folders` now (those that cannot be listed are left out).
  explicit FolderSnapshot(const QStringList& folders);

  // Whether `path` is a regular file (not a link) made after the snapshot: in a listed folder, a
  // name not there before and none of the files there then under another name; its birth time,
  // where the filesystem keeps one, not before the snapshot. In a folder that was not listed,
  // only a birth time can tell, and without one the file is not taken for new.
  bool isNew(const QString& path) const;

 private:
  struct Folder {
    QString path;
    QSet<QString> names;
    QSet<std::pair<quint64, quint64>> files;  // device, inode
  };
  const Folder* folderOf(const QString& directory) const;

  timespec m_taken{};
  QList<Folder> m_folders;
};

// Where desktops write their screenshots: the Pictures folder, the home folder (GNOME's
// fallback), the temporary folder, and every folder an earlier answer of this run named.
QStringList answerFolders();
// Removes the desktop's file when `snapshot` shows it is new; says whether it did.
bool removeIfNew(const QString& uri, const FolderSnapshot& snapshot);
// Whether `name` is one GNOME's backend gives its screenshots: Screenshot.png, Screenshot-<N>.png.
bool isGnomeScreenshotName(const QString& name);
// Where a backend may have written a screenshot for a request it never answered, as far as this
// can be known: GNOME's folders where `screenshotService` (the bus name of the backend serving
// the Screenshot portal) is GNOME's, and every folder an answer of this run named a file of
// GNOME's names in. No other backend's, nor the temporary folder.
QStringList unansweredScreenshotFolders(const QString& screenshotService);
// Removes, in `folders`, the files of GNOME's names that `snapshot` shows are new, for a request
// the desktop never answered; how many.
int removeUnansweredScreenshots(const FolderSnapshot& snapshot, const QStringList& folders);

// What is at the names a desktop that writes over a file of its name may pick during a request
// (KDE's: Screenshot_<yyyyMMdd>_<HHmmss>.png for each second from `from` on, in `folder`), kept
// from it: each entry (a file, a link) is moved aside to a hidden sibling in the same folder for
// the request, so that the desktop writes a file of its own there; nothing is copied and nothing
// can fail to be written back. putBack() returns each to its name once the desktop's file has
// gone. Where an entry could not be moved aside, its bytes (up to a bound; a link's target's) are
// kept instead, and putBack() puts back one written over in place (through a hidden sibling
// renamed over it, so a crash leaves the one or the other whole) and removes a file made at a
// dangling link's target; how many. It may be called again (for a late answer); thread-safe.
class KeptNames {
 public:
  KeptNames(const QString& folder, const QDateTime& from, int seconds);
  int putBack();
  // After a request was withdrawn (closed, which a desktop may not heed): waits up to `ms` for the
  // desktop's file at one of the names moved aside, a file new since `before`; its path, or empty
  // (at once when nothing was moved aside).
  QString awaitLateWrite(const FolderSnapshot& before, int ms);
  // The user's files that are not at their names as they were after putBack(), in plain words:
  // written over and not put back (lost), or still at the hidden name they were moved aside to.
  QStringList troubles() const;

  // Returns to their names the entries a process that ended before putting them back left moved
  // aside in `folder` (a name free again); how many. Entries this process moved aside, and those of
  // another copy still running, are left to them. Called at start-up and before each request.
  static int returnLeftAside(const QString& folder);

 private:
  struct Kept {
    QString name;  // where the desktop writes
    QString aside;  // where the entry waits while the request runs (empty: not moved, or back)
    QString path;  // what it writes: the file there, or a link's target
    bool existed = false;
    QByteArray bytes;
    mode_t mode = 0;
    dev_t device = 0;
    ino_t inode = 0;
    timespec times[2]{};
  };
  mutable QMutex m_lock;
  timespec m_taken{};
  QList<Kept> m_kept;
  QStringList m_lost;  // written over, and could not be put back
};

// Whoever tells the user of a file of theirs a desktop's screenshot took (its words, plain); set
// at start-up, called on any thread. Unset: the log alone has it.
void setTroubleTeller(std::function<void(const QString& body)> tell);

}  // namespace PortalScreenshot
