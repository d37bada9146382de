#include "platform/media/unfinished_movie_journal.h"

#include "platform/foundation/fd_io.h"
#include "platform/foundation/log.h"
#include "platform/foundation/standard_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UnfinishedMovieJournal {

namespace {

std::mutex& journalMutex() {
  static std::mutex mutex;
  return mutex;
}

QString& journalFolder() {
  static QString folder;
  return folder;
}

}  // namespace

void setFolder(const QString& folder) {
  std::lock_guard lock(journalMutex());
  journalFolder() = folder;
}

QString folder() {
  std::lock_guard lock(journalMutex());
  return journalFolder();
}

QString defaultFolder() {
  return QDir(StandardFolders::applicationSupport()).filePath(QStringLiteral("Quillora/UnfinishedRecordings"));
}

Mark::~Mark() {
  ::unlink(QFile::encodeName(m_file).constData());
  ::close(m_fd);  // lets the lock go
}

std::unique_ptr<Mark> mark(const QString& path, int fd) {
  const QString records = folder();
  struct stat movie {};
  if (records.isEmpty() || fd < 0 || ::fstat(fd, &movie) != 0) return nullptr;
  if (!QDir().mkpath(records)) {
    qlog(QStringLiteral("⚠️ UnfinishedMovieJournal: Cannot create ") + records);
    return nullptr;
  }
  ::chmod(QFile::encodeName(records).constData(), 0700);
  const QJsonObject entry{{QStringLiteral("path"), QDir::cleanPath(path)},
                          {QStringLiteral("device"), QString::number(quint64(movie.st_dev))},
                          {QStringLiteral("inode"), QString::number(quint64(movie.st_ino))}};
  // Written and locked under a name no reader takes, then renamed into view with its lock held.
  QByteArray draft = QFile::encodeName(records + QStringLiteral("/.new-XXXXXX"));
  const int recordFd = ::mkostemp(draft.data(), O_CLOEXEC);
  if (recordFd < 0) return nullptr;
  const QString file = records + QStringLiteral("/movie-") + QFile::decodeName(draft).right(6) + QStringLiteral(".record");
  if (::flock(recordFd, LOCK_EX) != 0 || !FdIo::writeAll(recordFd, QJsonDocument(entry).toJson(QJsonDocument::Compact)) ||
      ::fsync(recordFd) != 0 || ::rename(draft.constData(), QFile::encodeName(file).constData()) != 0) {
    qlog(QStringLiteral("⚠️ UnfinishedMovieJournal: Cannot mark ") + QFileInfo(path).fileName());
    ::unlink(draft.constData());
    ::close(recordFd);
    return nullptr;
  }
  return std::unique_ptr<Mark>(new Mark(file, recordFd));
}

Abandoned::~Abandoned() {
  if (m_fd >= 0) ::close(m_fd);
}

void Abandoned::forget() {
  if (m_fd < 0) return;
  ::unlink(QFile::encodeName(m_file).constData());
  ::close(m_fd);
  m_fd = -1;
}

QList<std::shared_ptr<Abandoned>> abandoned() {
  QList<std::shared_ptr<Abandoned>> found;
  const QString records = folder();
  if (records.isEmpty()) return found;
  const QDir dir(records);
  for (const QString& name : dir.entryList({QStringLiteral("*.record")}, QDir::Files | QDir::Hidden, QDir::Name)) {
    const QString file = dir.filePath(name);
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {  // its run is still writing
      ::close(fd);
      continue;
    }
    std::shared_ptr<Abandoned> entry(new Abandoned(file, fd));
    const QJsonObject object = QJsonDocument::fromJson(FdIo::readAll(fd, 65536).value_or(QByteArray())).object();
    bool deviceOk = false;
    bool inodeOk = false;
    entry->path = object.value(QStringLiteral("path")).toString();
    entry->device = dev_t(object.value(QStringLiteral("device")).toString().toULongLong(&deviceOk));
    entry->inode = ino_t(object.value(QStringLiteral("inode")).toString().toULongLong(&inodeOk));
    if (entry->path.isEmpty() || !QDir::isAbsolutePath(entry->path) || !deviceOk || !inodeOk) {
      qlog(QStringLiteral("⚠️ UnfinishedMovieJournal: Removed an unreadable record - ") + name);
      entry->forget();
      continue;
    }
    found.append(entry);
  }
  // Drafts of a mark that was cut off before it came into view.
  for (const QFileInfo& draft : dir.entryInfoList({QStringLiteral(".new-*")}, QDir::Files | QDir::Hidden)) {
    const int fd = ::open(QFile::encodeName(draft.absoluteFilePath()).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(QFile::encodeName(draft.absoluteFilePath()).constData());
    ::close(fd);
  }
  return found;
}

}  // namespace UnfinishedMovieJournal
