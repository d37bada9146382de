#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>
#include <sys/types.h>

// The movies this application is writing, marked while they are written so that a run that was
// killed can tell its own unfinished recordings from anyone else's files. Each mark is a small
// record under our data folder naming the file (path, device, inode, birth time, the identity of
// its folder) and the tag the writer put into the movie itself, locked by the writing process for
// as long as it writes: the lock goes with the process however it ends, so a record that can be
// locked belongs to a run that is over. Device and inode alone prove little (a program writing in
// place over our file keeps them, and so may a file on a freshly mounted file system); the tag is
// in our bytes only. A clean finish, a cancel and a failure's clean-up remove the mark.
namespace UnfinishedMovieJournal {

// Where the marks live; empty (the default) marks nothing. The application sets it at start-up.
void setFolder(const QString& folder);
QString folder();
// $XDG_DATA_HOME/Quillora/UnfinishedRecordings
QString defaultFolder();

// A new tag for one movie: random, never the same twice.
QByteArray newTag();
// The top-level box that carries `tag` in a movie, written right behind its header: an MP4
// "uuid" box of our own kind, which every player skips.
QByteArray tagBox(const QByteArray& tag);
// The tag in the first boxes of the open file; empty when it carries none of ours.
QByteArray readTag(int fd);

// The mark of one movie; removed with the object.
class Mark {
 public:
  ~Mark();
  Mark(const Mark&) = delete;
  Mark& operator=(const Mark&) = delete;
  // The movie is now at `path` (its folder was renamed or moved while it was written): the
  // record says so, so that a later crash recovery finds it there. False when it could not be
  // rewritten (the old record stays).
  bool moveTo(const QString& path);
  // The movie's sound stopped at `seconds` of it because its source went away, its pictures
  // going on: a crash recovery keeps the pictures after it. False when it could not be noted.
  bool noteSoundSourceEnded(double seconds);

 private:
  friend std::unique_ptr<Mark> mark(const QString&, int, const QByteArray&);
  Mark(QString file, QJsonObject entry, int fd, int movieFd, QByteArray tag)
      : m_file(std::move(file)), m_entry(std::move(entry)), m_fd(fd), m_movieFd(movieFd), m_tag(std::move(tag)) {}
  bool republish(const QJsonObject& entry);
  QString m_file;
  QJsonObject m_entry;  // what the record in view says
  int m_fd = -1;
  int m_movieFd = -1;  // the writer's, not ours to close
  QByteArray m_tag;
};

// Marks the movie at `path`, open as `fd` and tagged with `tag` (written into it by the caller),
// for the life of the returned object. Null when no folder is set or the record cannot be written
// (the recording goes on; only a crash recovery would miss it).
std::unique_ptr<Mark> mark(const QString& path, int fd, const QByteArray& tag);

// A record whose run has ended, held (locked) by the caller until it is forgotten or dropped.
class Abandoned {
 public:
  ~Abandoned();  // lets the record go, for a later start to look at again
  Abandoned(const Abandoned&) = delete;
  Abandoned& operator=(const Abandoned&) = delete;
  QString path;
  dev_t device = 0;
  ino_t inode = 0;
  QByteArray tag;          // empty: an older record, which proves nothing
  qint64 birthNs = -1;     // -1: the file system keeps none
  dev_t folderDevice = 0;  // the folder it was written in; 0 when unknown
  ino_t folderInode = 0;
  double soundSourceEnded = -1;  // seconds; -1 when the sound ran to the end (and in older records)
  // Removes the record: the movie needs nothing more (recovered, or no longer ours).
  void forget();

 private:
  friend QList<std::shared_ptr<Abandoned>> abandoned();
  Abandoned(QString file, int fd) : m_file(std::move(file)), m_fd(fd) {}
  QString m_file;
  int m_fd = -1;
};

// Whether the open file is the very movie `record` marked: the same file (device, inode, birth
// time, owner) still carrying our tag. A record without a tag proves nothing.
bool holds(const Abandoned& record, int fd);

// The records no running process holds. Unreadable records are removed. Blocks: a worker thread.
QList<std::shared_ptr<Abandoned>> abandoned();

}  // namespace UnfinishedMovieJournal
