#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <sys/types.h>

// The movies this application is writing, marked while they are written so that a run that was
// killed can tell its own unfinished recordings from anyone else's files. Each mark is a small
// record under our data folder naming the file (path, device and inode), locked by the writing
// process for as long as it writes: the lock goes with the process however it ends, so a record
// that can be locked belongs to a run that is over. A clean finish, a cancel and a failure's
// clean-up remove the mark.
namespace UnfinishedMovieJournal {

// Where the marks live; empty (the default) marks nothing. The application sets it at start-up.
void setFolder(const QString& folder);
QString folder();
// $XDG_DATA_HOME/Quillora/UnfinishedRecordings
QString defaultFolder();

// The mark of one movie; removed with the object.
class Mark {
 public:
  ~Mark();
  Mark(const Mark&) = delete;
  Mark& operator=(const Mark&) = delete;

 private:
  friend std::unique_ptr<Mark> mark(const QString&, int);
  Mark(QString file, int fd) : m_file(std::move(file)), m_fd(fd) {}
  QString m_file;
  int m_fd = -1;
};

// Marks the movie at `path`, open as `fd`, for the life of the returned object. Null when no
// folder is set or the record cannot be written (the recording goes on; only a crash recovery
// would miss it).
std::unique_ptr<Mark> mark(const QString& path, int fd);

// A record whose run has ended, held (locked) by the caller until it is forgotten or dropped.
class Abandoned {
 public:
  ~Abandoned();  // lets the record go, for a later start to look at again
  Abandoned(const Abandoned&) = delete;
  Abandoned& operator=(const Abandoned&) = delete;
  QString path;
  dev_t device = 0;
  ino_t inode = 0;
  // Removes the record: the movie needs nothing more (recovered, or no longer ours).
  void forget();

 private:
  friend QList<std::shared_ptr<Abandoned>> abandoned();
  Abandoned(QString file, int fd) : m_file(std::move(file)), m_fd(fd) {}
  QString m_file;
  int m_fd = -1;
};

// The records no running process holds. Unreadable records are removed. Blocks: a worker thread.
QList<std::shared_ptr<Abandoned>> abandoned();

}  // namespace UnfinishedMovieJournal
