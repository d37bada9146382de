#include "platform/media/crash_left_movie_recovery.h"

#include "platform/foundation/log.h"
#include "platform/foundation/no_clobber_file.h"
#include "platform/foundation/open_file_holders.h"
#include "platform/foundation/scheduler.h"
#include "platform/media/fragmented_movie_salvage.h"
#include "platform/media/movie_remux.h"
#include "platform/media/unfinished_movie_journal.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CrashLeftMovieRecovery {

namespace {

MovieFileType recoveryFileType(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("m4a")) return MovieFileType::appleM4A;
  if (suffix == QLatin1String("mp4")) return MovieFileType::mpeg4;
  return MovieFileType::quickTimeMovie;
}

enum class Outcome { recovered, leftForLater, done };

int openMovie(const QString& path) {
  return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
}

// Where the movie's folder went when it was renamed after the run ended: the folder beside the
// old one that is the same directory (device and inode). Only a candidate: the file found there
// must still prove itself ours. Empty when there is none (a folder moved elsewhere is not looked
// for: nothing but a search of every folder could find it).
QString movedFolderCandidate(const UnfinishedMovieJournal::Abandoned& entry) {
  if (entry.folderDevice == 0) return {};
  const QFileInfo movie(entry.path);
  const QString folder = movie.absolutePath();
  struct stat now {};
  if (::stat(QFile::encodeName(folder).constData(), &now) == 0 && now.st_dev == entry.folderDevice &&
      now.st_ino == entry.folderInode)
    return {};  // the folder is where it was; the file itself is gone
  const QDir parent = QFileInfo(folder).dir();
  for (const QString& sibling : parent.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
    const QString candidate = parent.filePath(sibling);
    struct stat status {};
    if (::lstat(QFile::encodeName(candidate).constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
        status.st_dev == entry.folderDevice && status.st_ino == entry.folderInode)
      return QDir(candidate).filePath(movie.fileName());
  }
  return {};
}

// A new file at `copy` holding the first `layout.keepLength` bytes of `fd`, open for reading
// and writing; -1 (errno set) when it cannot be made.
int copyOfKeptPart(int fd, const FragmentedMovieSalvage::Layout& layout, const QString& copy) {
  const QByteArray native = QFile::encodeName(copy);
  const int out = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (out < 0) return -1;
  QByteArray buffer(1 << 20, Qt::Uninitialized);
  off_t offset = 0;
  const off_t end = layout.keepLength > 0 ? off_t(layout.keepLength) : off_t(layout.fileSize);
  while (offset < end) {
    const ssize_t got = ::pread(fd, buffer.data(), size_t(std::min<off_t>(buffer.size(), end - offset)), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    ssize_t put = 0;
    while (put < got) {
      const ssize_t w = ::pwrite(out, buffer.constData() + put, size_t(got - put), offset + put);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) break;
      put += w;
    }
    if (put < got) break;
    offset += got;
  }
  if (offset < end || ::fsync(out) != 0) {
    const int saved = offset < end && errno == 0 ? EIO : errno;
    ::close(out);
    ::unlink(native.constData());
    errno = saved;
    return -1;
  }
  return out;
}

Outcome recoverOne(const UnfinishedMovieJournal::Abandoned& entry, Recovered* movie) {
  QString path = entry.path;
  const QString name = QFileInfo(path).fileName();
  int fd = openMovie(path);
  if (fd < 0 && errno == ENOENT) {
    if (const QString moved = movedFolderCandidate(entry); !moved.isEmpty()) {
      fd = openMovie(moved);
      if (fd >= 0) path = moved;
      else errno = ENOENT;
    }
  }
  if (fd < 0) {
    if (errno != ENOENT)
      qlog(QStringLiteral("⚠️ CrashLeftMovieRecovery: Cannot open %1 (%2), left as it is")
               .arg(name, QString::fromLocal8Bit(strerror(errno))));
    return Outcome::done;  // moved or removed since: nothing of ours is there any more
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !UnfinishedMovieJournal::holds(entry, fd)) {
    ::close(fd);
    qlog(QStringLiteral("ℹ️ CrashLeftMovieRecovery: %1 is no longer the recording that was started there, left as it is")
             .arg(name));
    return Outcome::done;
  }
  if (OpenFileHolders::openInAnotherProcess(status.st_dev, status.st_ino)) {
    ::close(fd);
    qlog(QStringLiteral("ℹ️ CrashLeftMovieRecovery: %1 is open in another program, left for a later start").arg(name));
    return Outcome::leftForLater;
  }
  const FragmentedMovieSalvage::Layout layout = FragmentedMovieSalvage::scan(fd, entry.soundSourceEnded);
  if (!layout.readable || !layout.fragmented) {
    ::close(fd);
    return Outcome::done;  // finished after all
  }
  if (!layout.keepsSomething()) {
    ::close(fd);
    qlog(QStringLiteral("⚠️ CrashLeftMovieRecovery: %1 holds nothing to keep, left as it is").arg(name));
    return Outcome::done;
  }
  // A movie with another name (a hard link) is that name's too: its bytes are never cut in
  // place. The kept part is cut in a copy of ours, and the rewrite reads that copy.
  int readFd = fd;
  QString copy;
  if (status.st_nlink > 1) {
    copy = NoClobberFile::stagingPath(path);
    readFd = copyOfKeptPart(fd, layout, copy);
    if (readFd < 0) {
      qlog(QStringLiteral("⚠️ CrashLeftMovieRecovery: Could not copy %1, which has another name, to finish it (%2)")
               .arg(name, QString::fromLocal8Bit(strerror(errno))));
      readFd = fd;
      copy.clear();
    }
  }
  if (copy.isEmpty() && status.st_nlink > 1) {
    qlog(QStringLiteral("ℹ️ CrashLeftMovieRecovery: %1 has another name; its cut-off samples are left in place").arg(name));
  } else if (!FragmentedMovieSalvage::trimToKeptPart(readFd, layout)) {
    qlog(QStringLiteral("⚠️ CrashLeftMovieRecovery: Could not trim the cut-off samples of %1 (%2)")
             .arg(name, QString::fromLocal8Bit(strerror(errno))));
  }
  if (path != entry.path)
    qlog(QStringLiteral("📁 CrashLeftMovieRecovery: %1 was found in its renamed folder, %2")
             .arg(name, QFileInfo(path).absolutePath()));
  QString error;
  movie->path = path;
  // The file checked above is the one read and the one replaced: another renamed to its name
  // meanwhile is left alone.
  movie->rewritten = MovieRemux::finishFragmentedMovieFrom(readFd, status, path, NoClobberFile::stagingPath(path),
                                                           recoveryFileType(path), {}, &error);
  if (!copy.isEmpty()) {
    ::unlink(QFile::encodeName(copy).constData());
    ::close(readFd);
  }
  ::close(fd);
  if (movie->rewritten)
    qlog(QStringLiteral("💾 CrashLeftMovieRecovery: %1 was left by a run that ended early; rewritten as a standard movie")
             .arg(name));
  else
    qlog(QStringLiteral("💾 CrashLeftMovieRecovery: %1 was left by a run that ended early; kept as it is (%2)")
             .arg(name, error));
  return Outcome::recovered;
}

}  // namespace

QList<Recovered> recover() {
  QList<Recovered> found;
  for (const std::shared_ptr<UnfinishedMovieJournal::Abandoned>& entry : UnfinishedMovieJournal::abandoned()) {
    Recovered movie;
    const Outcome outcome = recoverOne(*entry, &movie);
    if (outcome == Outcome::leftForLater) continue;
    if (outcome == Outcome::recovered) found.append(movie);
    entry->forget();
  }
  return found;
}

void recoverInBackground(std::function<void(const QList<Recovered>&)> done) {
  // Never destroyed: a recovery still running at exit must not make the exit wait for it.
  static SerialQueue* queue = new SerialQueue(QStringLiteral("media.crash-left-recovery"));
  queue->async([done = std::move(done)] {
    const QList<Recovered> all = recover();
    Scheduler::main().async([done, all] {
      if (done) done(all);
    });
  });
}

}  // namespace CrashLeftMovieRecovery
