#include "platform/media/unfinished_movie_journal.h"

#include "platform/foundation/fd_io.h"
#include "platform/foundation/log.h"
#include "platform/foundation/standard_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <fcntl.h>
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

// The extended type of our tag box; the tag itself follows it.
constexpr unsigned char kTagKind[16] = {0x5a, 0x3c, 0x91, 0x0e, 0x7b, 0x24, 0x4f, 0xd2,
                                        0xa6, 0x18, 0xc3, 0x55, 0xe0, 0x6d, 0x2b, 0x97};
constexpr int kTagLength = 16;
constexpr int kTagBoxLength = 8 + 16 + kTagLength;

qint64 birthOf(int fd) {
  struct statx info {};
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &info) != 0 || !(info.stx_mask & STATX_BTIME)) return -1;
  return qint64(info.stx_btime.tv_sec) * 1000000000 + info.stx_btime.tv_nsec;
}

QJsonObject recordOf(const QString& path, int fd, const QByteArray& tag, double soundSourceEnded = -1) {
  struct stat movie {};
  if (fd < 0 || ::fstat(fd, &movie) != 0) return {};
  QJsonObject entry{{QStringLiteral("path"), QDir::cleanPath(path)},
                    {QStringLiteral("device"), QString::number(quint64(movie.st_dev))},
                    {QStringLiteral("inode"), QString::number(quint64(movie.st_ino))},
                    {QStringLiteral("tag"), QString::fromLatin1(tag.toHex())}};
  if (const qint64 birth = birthOf(fd); birth >= 0) entry.insert(QStringLiteral("birth"), QString::number(birth));
  if (soundSourceEnded > 0) entry.insert(QStringLiteral("soundSourceEnded"), soundSourceEnded);
  struct stat folder {};
  if (::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) == 0) {
    entry.insert(QStringLiteral("folderDevice"), QString::number(quint64(folder.st_dev)));
    entry.insert(QStringLiteral("folderInode"), QString::number(quint64(folder.st_ino)));
  }
  return entry;
}

// Writes the record under a name no reader takes, locks it and renames it into view as `file`
// (a new name when empty) with its lock held, so that the name always leads to a whole, locked
// record. The locked descriptor, or -1.
int publishRecord(const QString& records, const QJsonObject& entry, QString* file) {
  QByteArray draft = QFile::encodeName(records + QStringLiteral("/.new-XXXXXX"));
  const int recordFd = ::mkostemp(draft.data(), O_CLOEXEC);
  if (recordFd < 0) return -1;
  if (file->isEmpty())
    *file = records + QStringLiteral("/movie-") + QFile::decodeName(draft).right(6) + QStringLiteral(".record");
  if (::flock(recordFd, LOCK_EX) != 0 || !FdIo::writeAll(recordFd, QJsonDocument(entry).toJson(QJsonDocument::Compact)) ||
      ::fsync(recordFd) != 0 || ::rename(draft.constData(), QFile::encodeName(*file).constData()) != 0) {
    ::unlink(draft.constData());
    ::close(recordFd);
    return -1;
  }
  return recordFd;
}

quint64 numberIn(const QJsonObject& object, const char* key, bool* ok) {
  return object.value(QLatin1String(key)).toString().toULongLong(ok);
}

}  // namespace

QByteArray newTag() {
  QByteArray tag(kTagLength, Qt::Uninitialized);
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(tag.data()), kTagLength / 4);
  return tag;
}

QByteArray tagBox(const QByteArray& tag) {
  QByteArray box;
  box.reserve(kTagBoxLength);
  box.append(char(0)).append(char(0)).append(char(0)).append(char(kTagBoxLength));
  box.append("uuid", 4);
  box.append(reinterpret_cast<const char*>(kTagKind), 16);
  box.append(tag.left(kTagLength));
  return box;
}

QByteArray readTag(int fd) {
  // Ours is among the first few boxes, before any fragment.
  qint64 offset = 0;
  for (int box = 0; box < 8; ++box) {
    unsigned char header[kTagBoxLength];
    const ssize_t got = ::pread(fd, header, sizeof header, off_t(offset));
    if (got < 8) return {};
    const quint64 size = (quint64(header[0]) << 24) | (quint64(header[1]) << 16) | (quint64(header[2]) << 8) | header[3];
    if (std::memcmp(header + 4, "moof", 4) == 0 || std::memcmp(header + 4, "mdat", 4) == 0) return {};
    if (size == kTagBoxLength && got == kTagBoxLength && std::memcmp(header + 4, "uuid", 4) == 0 &&
        std::memcmp(header + 8, kTagKind, 16) == 0)
      return QByteArray(reinterpret_cast<const char*>(header + 24), kTagLength);
    if (size < 8) return {};  // a box running to the end, or none at all
    offset += qint64(size);
  }
  return {};
}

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

bool Mark::republish(const QJsonObject& entry) {
  QString file = m_file;
  const int recordFd = entry.isEmpty() ? -1 : publishRecord(QFileInfo(m_file).absolutePath(), entry, &file);
  if (recordFd < 0) return false;
  ::close(m_fd);  // the old record, no longer in view
  m_fd = recordFd;
  m_entry = entry;
  return true;
}

bool Mark::moveTo(const QString& path) {
  if (republish(recordOf(path, m_movieFd, m_tag, m_entry.value(QStringLiteral("soundSourceEnded")).toDouble(-1))))
    return true;
  qlog(QStringLiteral("⚠️ UnfinishedMovieJournal: Cannot note the new place of ") + QFileInfo(path).fileName());
  return false;
}

bool Mark::noteSoundSourceEnded(double seconds) {
  // The rest of the record stays as it was: its folder may have been renamed since, unseen yet,
  // and a record naming no folder (or another one) would lose the movie to a recovery.
  QJsonObject entry = m_entry;
  entry.insert(QStringLiteral("soundSourceEnded"), seconds);
  if (republish(entry)) return true;
  qlog(QStringLiteral("⚠️ UnfinishedMovieJournal: Cannot note where the sound of %1 ended")
           .arg(QFileInfo(m_entry.value(QStringLiteral("path")).toString()).fileName()));
  return false;
}

std::unique_ptr<Mark> mark(const QString& path, int fd, const QByteArray& tag) {
  const QString records = folder();
  if (records.isEmpty() || tag.isEmpty()) return nullptr;
  const QJsonObject entry = recordOf(path, fd, tag);
  if (entry.isEmpty()) return nullptr;
  if (!QDir().mkpath(records)) {
    qlog(QStringLiteral("⚠️ UnfinishedMovieJournal: Cannot create ") + records);
    return nullptr;
  }
  ::chmod(QFile::encodeName(records).constData(), 0700);
  QString file;
  const int recordFd = publishRecord(records, entry, &file);
  if (recordFd < 0) {
    qlog(QStringLiteral("⚠️ UnfinishedMovieJournal: Cannot mark ") + QFileInfo(path).fileName());
    return nullptr;
  }
  return std::unique_ptr<Mark>(new Mark(file, entry, recordFd, fd, tag));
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

bool holds(const Abandoned& record, int fd) {
  struct stat status {};
  if (record.tag.isEmpty() || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_dev != record.device ||
      status.st_ino != record.inode || status.st_uid != ::getuid())
    return false;
  if (const qint64 birth = birthOf(fd); record.birthNs >= 0 && birth >= 0 && birth != record.birthNs) return false;
  return readTag(fd) == record.tag;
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
    bool known = false;
    entry->path = object.value(QStringLiteral("path")).toString();
    entry->device = dev_t(numberIn(object, "device", &deviceOk));
    entry->inode = ino_t(numberIn(object, "inode", &inodeOk));
    entry->tag = QByteArray::fromHex(object.value(QStringLiteral("tag")).toString().toLatin1());
    if (const qint64 birth = qint64(numberIn(object, "birth", &known)); known) entry->birthNs = birth;
    // Written only when the sound stopped before the pictures; older records never hold it.
    if (const double ended = object.value(QStringLiteral("soundSourceEnded")).toDouble(-1); ended > 0)
      entry->soundSourceEnded = ended;
    const dev_t folderDevice = dev_t(numberIn(object, "folderDevice", &known));
    if (known) {
      entry->folderInode = ino_t(numberIn(object, "folderInode", &known));
      if (known) entry->folderDevice = folderDevice;
    }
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
