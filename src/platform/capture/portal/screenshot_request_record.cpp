#include "platform/capture/portal/screenshot_request_record.h"

#include "platform/capture/portal/desktop_screenshot_names.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/fd_io.h"
#include "platform/foundation/log.h"
#include "platform/foundation/standard_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Larger than any record of ours (a few hundred names): anything longer is not one.
constexpr qsizetype kMaxRecordBytes = 4 * 1024 * 1024;
// The request began by the clock the filesystems stamp files with (the coarse one): a file made
// after it has a birth time no earlier. One written a moment past the window is still its.
constexpr qint64 kStampSlackNs = 2'000'000'000;
constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

QString secondText(const QDateTime& second) { return second.toString(QStringLiteral("yyyyMMdd_HHmmss")); }
QDateTime secondOf(const QJsonValue& value) {
  return QDateTime::fromString(value.toString(), QStringLiteral("yyyyMMdd_HHmmss"));
}
QString number(quint64 value) { return QString::number(value); }
quint64 numberOf(const QJsonValue& value) { return value.toString().toULongLong(); }

// The size a PNG picture's header gives; none for anything else.
std::optional<QSize> pngSize(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  unsigned char head[24];
  const bool read = ::pread(fd, head, sizeof head, 0) == ssize_t(sizeof head);
  ::close(fd);
  if (!read || std::memcmp(head, kPngSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return std::nullopt;
  const auto bigEndian = [&head](int at) {
    return quint32(head[at]) << 24 | quint32(head[at + 1]) << 16 | quint32(head[at + 2]) << 8 | quint32(head[at + 3]);
  };
  const quint32 width = bigEndian(16), height = bigEndian(20);
  if (width == 0 || height == 0 || width > 1u << 20 || height > 1u << 20) return std::nullopt;
  return QSize(int(width), int(height));
}

QString sizeText(const QSize& size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }
QSize sizeOf(const QJsonValue& value) {
  const QStringList sides = value.toString().split(QLatin1Char('x'));
  return sides.size() == 2 ? QSize(sides.at(0).toInt(), sides.at(1).toInt()) : QSize();
}

qint64 nanoseconds(const statx_timestamp& stamp) { return qint64(stamp.tv_sec) * 1'000'000'000 + stamp.tv_nsec; }

QMutex g_folderLock;
QString& folderOverride() {
  static QString folder;
  return folder;
}

}  // namespace

QStringList ScreenshotRequestRecord::desktopFilesNow(Signs signs) const {
  QStringList found;
  QSet<QString> asideNames;
  for (const KeptNames::Aside& entry : aside)
    asideNames.insert(DesktopScreenshotNames::canonicalFolder(QFileInfo(entry.name).absolutePath()) + QLatin1Char('/') +
                      QFileInfo(entry.name).fileName());
  for (const Folder& folder : signs == Signs::answer ? QList<Folder>() : folders) {
    const QDir dir(folder.path);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
      bool desktops = folder.gnomeNames && DesktopScreenshotNames::isGnomeName(name);
      if (!desktops && folder.kdeNames) {
        const std::optional<QDateTime> second = DesktopScreenshotNames::kdeSecond(name);
        desktops = second && *second >= firstSecond && *second <= lastSecond;
      }
      if (!desktops || folder.before.contains(name)) continue;
      const QString path = dir.filePath(name);
      struct statx info {};
      if (statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW,
                STATX_TYPE | STATX_NLINK | STATX_INO | STATX_SIZE | STATX_BTIME | STATX_MTIME, &info) != 0)
        continue;
      if (!S_ISREG(info.stx_mode) || info.stx_nlink != 1) continue;
      if (folder.files.contains({quint64(makedev(info.stx_dev_major, info.stx_dev_minor)), quint64(info.stx_ino)})) continue;
      const qint64 born = nanoseconds((info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime);
      if (born < beganNs || born > untilNs + kStampSlackNs) continue;
      if (info.stx_size == 0) {
        if (signs == Signs::emptyAtNames || asideNames.contains(folder.path + QLatin1Char('/') + name)) found << path;
        continue;
      }
      if (signs != Signs::all) continue;
      const std::optional<QSize> size = pngSize(path);
      if (size && desktopSizes.contains(*size)) found << path;
    }
  }
  if (answer && !found.contains(answer->path)) {
    struct stat info {};
    if (::lstat(QFile::encodeName(answer->path).constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 &&
        quint64(info.st_dev) == answer->device && quint64(info.st_ino) == answer->inode)
      found << answer->path;
  }
  return found;
}

QByteArray ScreenshotRequestRecord::toJson() const {
  QJsonArray listed;
  for (const Folder& folder : folders) {
    QJsonArray files;
    for (const auto& [device, inode] : folder.files) files.append(number(device) + QLatin1Char(':') + number(inode));
    listed.append(QJsonObject{{QStringLiteral("path"), folder.path},
                              {QStringLiteral("kdeNames"), folder.kdeNames},
                              {QStringLiteral("gnomeNames"), folder.gnomeNames},
                              {QStringLiteral("before"), QJsonArray::fromStringList(QStringList(folder.before.begin(), folder.before.end()))},
                              {QStringLiteral("files"), files}});
  }
  QJsonArray moved;
  for (const KeptNames::Aside& entry : aside)
    moved.append(QJsonObject{{QStringLiteral("name"), entry.name}, {QStringLiteral("aside"), entry.aside}});
  QJsonObject object{{QStringLiteral("handle"), handle},
                     {QStringLiteral("service"), service},
                     {QStringLiteral("pid"), number(quint64(pid))},
                     {QStringLiteral("processStart"), number(processStart)},
                     {QStringLiteral("began"), number(quint64(beganNs))},
                     {QStringLiteral("until"), number(quint64(untilNs))},
                     {QStringLiteral("firstSecond"), secondText(firstSecond)},
                     {QStringLiteral("lastSecond"), secondText(lastSecond)},
                     {QStringLiteral("folders"), listed},
                     {QStringLiteral("aside"), moved}};
  QJsonArray sizes;
  for (const QSize& size : desktopSizes) sizes.append(sizeText(size));
  object.insert(QStringLiteral("desktopSizes"), sizes);
  if (answer)
    object.insert(QStringLiteral("answer"), QJsonObject{{QStringLiteral("path"), answer->path},
                                                        {QStringLiteral("device"), number(answer->device)},
                                                        {QStringLiteral("inode"), number(answer->inode)}});
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<ScreenshotRequestRecord> ScreenshotRequestRecord::fromJson(const QByteArray& json) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject object = document.object();
  ScreenshotRequestRecord record;
  record.handle = object.value(QStringLiteral("handle")).toString();
  record.service = object.value(QStringLiteral("service")).toString();
  record.pid = qint64(numberOf(object.value(QStringLiteral("pid"))));
  record.processStart = numberOf(object.value(QStringLiteral("processStart")));
  record.beganNs = qint64(numberOf(object.value(QStringLiteral("began"))));
  record.untilNs = qint64(numberOf(object.value(QStringLiteral("until"))));
  record.firstSecond = secondOf(object.value(QStringLiteral("firstSecond")));
  record.lastSecond = secondOf(object.value(QStringLiteral("lastSecond")));
  if (record.pid <= 0 || record.beganNs <= 0 || record.untilNs < record.beganNs) return std::nullopt;
  for (const QJsonValue& value : object.value(QStringLiteral("folders")).toArray()) {
    const QJsonObject listed = value.toObject();
    Folder folder;
    folder.path = listed.value(QStringLiteral("path")).toString();
    folder.kdeNames = listed.value(QStringLiteral("kdeNames")).toBool();
    folder.gnomeNames = listed.value(QStringLiteral("gnomeNames")).toBool();
    for (const QJsonValue& name : listed.value(QStringLiteral("before")).toArray()) folder.before.insert(name.toString());
    for (const QJsonValue& file : listed.value(QStringLiteral("files")).toArray()) {
      const QStringList parts = file.toString().split(QLatin1Char(':'));
      if (parts.size() == 2) folder.files.insert({parts.at(0).toULongLong(), parts.at(1).toULongLong()});
    }
    if (folder.path.isEmpty()) return std::nullopt;
    record.folders.append(folder);
  }
  for (const QJsonValue& value : object.value(QStringLiteral("aside")).toArray()) {
    const QJsonObject entry = value.toObject();
    const KeptNames::Aside moved{entry.value(QStringLiteral("name")).toString(), entry.value(QStringLiteral("aside")).toString()};
    // Only a hidden sibling of the name it was moved aside from.
    if (QFileInfo(moved.name).absolutePath() != QFileInfo(moved.aside).absolutePath() ||
        !QFileInfo(moved.aside).fileName().startsWith(QLatin1Char('.') + QFileInfo(moved.name).fileName() + QLatin1Char('.')))
      return std::nullopt;
    record.aside.append(moved);
  }
  for (const QJsonValue& value : object.value(QStringLiteral("desktopSizes")).toArray())
    if (const QSize size = sizeOf(value); !size.isEmpty()) record.desktopSizes.append(size);
  if (object.contains(QStringLiteral("answer"))) {
    const QJsonObject answer = object.value(QStringLiteral("answer")).toObject();
    record.answer = Answer{answer.value(QStringLiteral("path")).toString(), numberOf(answer.value(QStringLiteral("device"))),
                           numberOf(answer.value(QStringLiteral("inode")))};
  }
  return record;
}

namespace ScreenshotRequestRecords {

QString folder() {
  QMutexLocker lock(&g_folderLock);
  if (!folderOverride().isEmpty()) return folderOverride();
  return QDir(StandardFolders::applicationSupport()).filePath(QStringLiteral("Quillora/ScreenshotRequests"));
}

void setFolder(const QString& folder) {
  QMutexLocker lock(&g_folderLock);
  folderOverride() = folder;
}

namespace {

// The start time in /proc/<pid>/stat (the 22nd field, the 20th after the command's ")"); 0 when
// the process is gone, or has ended and waits only to be reaped.
quint64 startOf(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray text = stat.readAll();
  const qsizetype end = text.lastIndexOf(')');
  if (end < 0) return 0;
  const QList<QByteArray> fields = text.mid(end + 2).split(' ');
  if (fields.size() <= 19 || fields.at(0) == "Z" || fields.at(0) == "X") return 0;
  return fields.at(19).toULongLong();
}

}  // namespace

qint64 ownPid() { return qint64(::getpid()); }
quint64 ownStart() {
  static const quint64 start = startOf(ownPid());
  return start;
}

bool isRunning(qint64 pid, quint64 start) {
  if (pid == ownPid()) return start == ownStart();
  const quint64 now = startOf(pid);
  return now != 0 && now == start;
}

bool write(const QString& file, const ScreenshotRequestRecord& record) {
  QString error;
  if (AtomicFile::write(file, record.toJson(), &error)) return true;
  qlog(QStringLiteral("⚠️ Screenshot portal: the request's record %1 could not be written (%2)").arg(file, error));
  return false;
}

Ended::~Ended() { ::close(m_fd); }

void Ended::forget() { ::unlink(QFile::encodeName(file).constData()); }

QList<std::shared_ptr<Ended>> ended(QSet<qint64>* busy) {
  QList<std::shared_ptr<Ended>> found;
  const QDir dir(folder());
  for (const QString& name : dir.entryList({QStringLiteral("*.record")}, QDir::Files)) {
    const QString path = dir.filePath(name);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    const std::optional<QByteArray> text = FdIo::readAll(fd, kMaxRecordBytes);
    const std::optional<ScreenshotRequestRecord> record = text ? ScreenshotRequestRecord::fromJson(*text) : std::nullopt;
    if (!record) {
      if (locked) {
        qlog(QStringLiteral("⚠️ Screenshot portal: the request record %1 cannot be read; removed").arg(name));
        ::unlink(QFile::encodeName(path).constData());
      }
      ::close(fd);
      continue;
    }
    if (isRunning(record->pid, record->processStart)) {
      ::close(fd);
      continue;
    }
    if (!locked) {
      if (busy) busy->insert(record->pid);
      ::close(fd);
      continue;
    }
    std::shared_ptr<Ended> entry(new Ended(path, fd));
    entry->record = *record;
    found.append(entry);
  }
  return found;
}

}  // namespace ScreenshotRequestRecords
