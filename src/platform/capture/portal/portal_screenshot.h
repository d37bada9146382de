#pragma once

#include "platform/capture/portal/portal_request.h"

#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>

#include <ctime>
#include <utility>

// A client of org.freedesktop.portal.Screenshot: one non-interactive screenshot of the whole
// desktop, as the desktop writes it to a file and names it in its answer. Blocking, with a bound;
// never on the interface thread.
//
// The desktop writes that file for us alone (GNOME into the Pictures folder, as Screenshot.png,
// Screenshot-1.png, ...; KDE into its temporary folder): a full, unredacted picture of every
// display, whatever part of it was wanted. So it is ours once read, and removed; but only a file
// that came into being after the request. A file the user had before, even one the answer names,
// is never touched.
namespace PortalScreenshot {

struct Result {
  PortalRequest::Answer answer;
  QImage image;    // the desktop's picture (success only)
  QString uri;     // where the desktop put it
  bool removed = false;  // the desktop's file was ours and is gone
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
// Removes the desktop's screenshot files in its answer folders that `snapshot` shows are new, for a request
// it never answered; how many.
int removeUnansweredScreenshots(const FolderSnapshot& snapshot);

}  // namespace PortalScreenshot
