#pragma once

#include "platform/capture/portal/kept_screenshot_names.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// One screenshot request of ours, written down (our own file, crash-safely) before the desktop is
// asked and for as long as it may still write for it, so that whatever the desktop writes for the
// request, however late, is known as ours: by this process, and by the next start when the process
// ended first (killed, or a quit that could not wait any longer). Only names are read of the
// folders it lists, and of a file at one of the desktop's names no more than tells it is a
// desktop's screenshot.
struct ScreenshotRequestRecord {
  // A folder where the desktop may write for it, with the names of that kind there before.
  struct Folder {
    QString path;
    bool kdeNames = false;    // Screenshot_<yyyyMMdd>_<HHmmss>.png of the request's seconds
    bool gnomeNames = false;  // Screenshot.png, Screenshot-<N>.png
    QSet<QString> before;
    QSet<std::pair<quint64, quint64>> files;  // device, inode of those
  };
  // The file an answer named, new since the request.
  struct Answer {
    QString path;
    quint64 device = 0;
    quint64 inode = 0;
  };

  QString handle;   // the portal's request object
  QString service;  // the backend that serves the screenshot portal
  qint64 pid = 0;
  quint64 processStart = 0;  // the process's start, in clock ticks since boot (its PID may be reused)
  qint64 beganNs = 0;        // wall clock, as the filesystems stamp files
  qint64 untilNs = 0;        // a file born after this is not the desktop's for it
  QDateTime firstSecond, lastSecond;  // the seconds KDE's names may be of
  QList<Folder> folders;
  QList<KeptNames::Aside> aside;  // the user's entries moved out of the desktop's way
  // The whole desktop's size in pixels at the request (at each scale of its displays): the size of
  // the picture the desktop writes for it.
  QList<QSize> desktopSizes;
  std::optional<Answer> answer;

  // How a file is known as the desktop's for the request. The answer names it while the process
  // lives; with no answer heard (the process ended first), only a file that bears every sign of
  // it: at one of the desktop's names in a listed folder, not there before, a regular file of one
  // link, born within the request's window, and a PNG picture of the whole desktop's size, or
  // empty at a name the user's entry was moved aside from (the desktop made it, and could not
  // write into it). Another program's screenshot may have the desktop's name and birth time.
  enum class Signs {
    answer,       // the answer's file alone
    emptyAtNames, // and empty ones at the desktop's names: a failure's answer names no file
    all,          // every sign, no answer heard
  };
  // The files there now that the desktop wrote for the request, by `signs`; the answer's file
  // always, when it is still that file.
  QStringList desktopFilesNow(Signs signs = Signs::all) const;

  QByteArray toJson() const;
  static std::optional<ScreenshotRequestRecord> fromJson(const QByteArray& json);
};

namespace ScreenshotRequestRecords {

// $XDG_DATA_HOME/Quillora/ScreenshotRequests; tests may put another in place (empty: the default).
QString folder();
void setFolder(const QString& folder);

// This process, as a record names it.
qint64 ownPid();
quint64 ownStart();
// Whether the process a record names still runs.
bool isRunning(qint64 pid, quint64 start);

// Written whole or not at all (a sibling, synced, renamed over `file`); false when it could not.
bool write(const QString& file, const ScreenshotRequestRecord& record);

// A record of a process that has ended, locked by this one for as long as this lives (another
// start looking at once skips it).
class Ended {
 public:
  ~Ended();
  Ended(const Ended&) = delete;
  Ended& operator=(const Ended&) = delete;
  QString file;
  ScreenshotRequestRecord record;
  // Removes the record: nothing of its request is owed any more.
  void forget();

 private:
  friend QList<std::shared_ptr<Ended>> ended(QSet<qint64>* busy);
  Ended(QString path, int fd) : file(std::move(path)), m_fd(fd) {}
  int m_fd = -1;
};

// The records whose process has ended; `busy` gets the PIDs of those another start holds now.
// Unreadable records are removed (and logged). Blocks: a worker thread.
QList<std::shared_ptr<Ended>> ended(QSet<qint64>* busy = nullptr);

}  // namespace ScreenshotRequestRecords
