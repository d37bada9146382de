#include "archiver/engine/archiver_staging_registry.h"

#include "archiver/engine/archive_file_helpers.h"
#include "platform/foundation/fd_io.h"
#include "platform/foundation/log.h"
#include "platform/foundation/standard_folders.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Removes one of our working folders, by its absolute path: only a real folder (never a link)
// with one of our names, owned by this user.
bool removeWorkingFolder(const QString& path, const QString& why) {
  const QFileInfo info(path);
  const QString name = info.fileName();
  if (!QDir::isAbsolutePath(path) || !ArchiverStagingRegistry::isWorkingFolderName(name)) return false;
  const int parentFd = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parentFd < 0) return false;
  const QByteArray encoded = QFile::encodeName(name);
  struct stat status {};
  bool removed = false;
  if (::fstatat(parentFd, encoded.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode) &&
      status.st_uid == ::getuid()) {
    removed = archiverRemoveTreeAt(parentFd, encoded);
    qlog(QStringLiteral("🧹 Archiver: %1 the working folder %2 (%3)")
             .arg(removed ? QStringLiteral("removed") : QStringLiteral("could not remove"), path, why));
  }
  ::close(parentFd);
  return removed;
}

// When anything in a folder last changed: a run still writing into it keeps touching some file.
QDateTime newestChange(const QString& folder) {
  QDateTime newest = QFileInfo(folder).lastModified().toUTC();
  QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
  while (walk.hasNext()) {
    walk.next();
    newest = std::max(newest, walk.fileInfo().lastModified().toUTC());
  }
  return newest;
}

}  // namespace

namespace ArchiverStagingRegistry {

QString recordsFolder() {
  return QDir(StandardFolders::applicationSupport()).filePath(QStringLiteral("QuilloraArchiver/Working"));
}

QStringList usualFolders() {
  return {StandardFolders::downloads(), StandardFolders::desktop(), StandardFolders::documents(),
          StandardFolders::home()};
}

bool isWorkingFolderName(const QString& name) {
  static const QRegularExpression extract(QStringLiteral(R"(^\.quillora-extract-[A-Za-z0-9]{6}$)"));
  static const QRegularExpression partial(QStringLiteral(R"(^\..*\.quillora-partial-[A-Za-z0-9]{6}$)"),
                                          QRegularExpression::DotMatchesEverythingOption);
  return extract.match(name).hasMatch() || partial.match(name).hasMatch();
}

Record::~Record() {
  ::unlink(QFile::encodeName(m_file).constData());
  ::close(m_fd);  // lets the lock go
}

std::unique_ptr<Record> record(const QString& folder) {
  const QString records = recordsFolder();
  if (!QDir().mkpath(records)) return nullptr;
  ::chmod(QFile::encodeName(records).constData(), 0700);
  // Written and locked under a name no sweep reads, then renamed into view with its lock held.
  QByteArray pattern = QFile::encodeName(records + QStringLiteral("/.new-XXXXXX"));
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  const QString draft = QFile::decodeName(pattern);
  const QString file = records + QStringLiteral("/run-") + draft.right(6) + QStringLiteral(".record");
  if (::flock(fd, LOCK_EX) != 0 || !FdIo::writeAll(fd, QFile::encodeName(folder) + '\n') ||
      ::rename(pattern.constData(), QFile::encodeName(file).constData()) != 0) {
    ::unlink(pattern.constData());
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<Record>(new Record(file, fd));
}

int sweep(const QStringList& alsoLookIn, int graceSeconds) {
  int removed = 0;
  QSet<QString> live;
  const QDir records(recordsFolder());
  for (const QString& entry : records.entryList({QStringLiteral("*.record")}, QDir::Files | QDir::Hidden)) {
    const QString file = records.filePath(entry);
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    // No record is longer than 64 KiB.
    const QByteArray record = FdIo::readAll(fd, 65536).value_or(QByteArray());
    const QString folder = QFile::decodeName(record).section(QLatin1Char('\n'), 0, 0);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      live.insert(QDir::cleanPath(folder));  // its run is still going
      ::close(fd);
      continue;
    }
    if (!folder.isEmpty() && QFileInfo(folder).isDir() && removeWorkingFolder(folder, QStringLiteral("its run has ended")))
      ++removed;
    ::unlink(QFile::encodeName(file).constData());
    ::close(fd);
  }

  const QDateTime settled = QDateTime::currentDateTimeUtc().addSecs(-graceSeconds);
  for (const QString& place : alsoLookIn) {
    if (place.isEmpty()) continue;
    const QDir folder(place);
    for (const QString& name : folder.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
      if (!isWorkingFolderName(name)) continue;
      const QString path = QDir::cleanPath(folder.filePath(name));
      if (live.contains(path)) continue;
      if (newestChange(path) > settled) continue;
      if (removeWorkingFolder(path, QStringLiteral("left behind"))) ++removed;
    }
  }
  return removed;
}

}  // namespace ArchiverStagingRegistry
