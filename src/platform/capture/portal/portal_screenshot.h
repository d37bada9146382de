#pragma once

#include "platform/capture/portal/portal_request.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <ctime>
#include <functional>
#include <utility>

// A client of org.freedesktop.portal.Screenshot: one non-interactive screenshot of the whole
// desktop, as the desktop writes it to a file and names it in its answer. Blocking, with a bound;
// never on the interface thread.
//
// The desktop writes that file for us alone (GNOME into the Pictures folder, as Screenshot.png,
// Screenshot-1.png, ...; KDE there too, as Screenshot_<date>_<time>.png, over whatever has that
// name, which is moved out of its way meanwhile): a full, unredacted picture of every display,
// whatever part of it was wanted. So it is ours once read, and removed, however late it comes
// (desktop_screenshot_request.h); but only a file that came into being after the request. A file
// the user had before, even one the answer names, is never touched.
namespace PortalScreenshot {

struct Result {
  PortalRequest::Answer answer;
  QImage image;    // the desktop's picture (success only)
  QString uri;     // where the desktop put it
  bool removed = false;  // the desktop's file was ours and is gone
  QStringList troubles;  // files of the user's the request took (KeptNames::troubles), said
  // Withdrawn while a dialog of the desktop's may have asked the user about it (the front end's
  // access question, or one of a backend not known to show none).
  bool withdrawnWhileAsking = false;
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
  // The names listed in `folder` (a canonical path), each with its file's device and inode; none
  // when it was not listed.
  QList<std::pair<QString, std::pair<quint64, quint64>>> entriesIn(const QString& folder) const;
  timespec taken() const { return m_taken; }

 private:
  struct Folder {
    QString path;
    QHash<QString, std::pair<quint64, quint64>> entries;  // name: device, inode
    QSet<std::pair<quint64, quint64>> files;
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

// Where the backend serving the Screenshot portal (`screenshotService`, its bus name) writes under
// its own names, as far as can be known, so that a file it writes for a request it never answers
// (or that was withdrawn) is known by its name: KDE's in Pictures, GNOME's in Pictures and the
// home folder, and any backend's in each folder an answer of this run named a file of those names
// in. Never the temporary folder, which other programs share.
struct DesktopFolders {
  QStringList kdeNames;
  QStringList gnomeNames;
};
DesktopFolders desktopFolders(const QString& screenshotService);

// Whoever tells the user of a file of theirs a desktop's screenshot took (its words, plain); set
// at start-up, called on any thread. Unset: the log alone has it.
void setTroubleTeller(std::function<void(const QString& body)> tell);

}  // namespace PortalScreenshot
