#include "platform/capture/portal/portal_screenshot.h"

#include "platform/capture/portal/screenshot_permission.h"

#include "platform/foundation/log.h"
#include "platform/foundation/standard_folders.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace PortalScreenshot {

namespace {
// Above what any desktop of a few 8K displays gives: a bigger answer is not a screenshot.
constexpr qint64 kMaxFileBytes = 1024LL * 1024 * 1024;
constexpr int kMaxSide = 1 << 15;
constexpr char kGnomeScreenshotService[] = "org.freedesktop.impl.portal.desktop.gnome";
// The desktop saves at once; a request's names are kept for no longer than this.
constexpr int kMaxKeptSeconds = 600;
// How long a withdrawn request's desktop may still take to write its file (KDE's: well within a
// second), within the 2 s a quit waits for a still; one that ends sooner leaves the entries aside
// for the next start to put back.
constexpr int kWithdrawnWriteMs = 1500;

// The folders earlier answers of this run named (a folder of the desktop's own choosing, say), listed before the
// next request too.
QMutex g_answerFoldersLock;
QStringList& earlierAnswerFolders() {
  static QStringList folders;
  return folders;
}

// The folders where an answer of this run named a file as GNOME's backend names its screenshots.
QStringList& gnomeAnswerFolders() {
  static QStringList folders;
  return folders;
}

QString canonicalFolder(const QString& folder) {
  const QString canonical = QFileInfo(folder).canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
}

bool notBefore(const statx_timestamp& stamp, const timespec& since) {
  return stamp.tv_sec > since.tv_sec || (stamp.tv_sec == since.tv_sec && stamp.tv_nsec >= quint32(since.tv_nsec));
}

}  // namespace

FolderSnapshot::FolderSnapshot(const QStringList& folders) {
  // The clock the filesystems stamp files with: a file made after this has a birth time no earlier.
  clock_gettime(CLOCK_REALTIME_COARSE, &m_taken);
  for (const QString& folder : folders) {
    const QString path = canonicalFolder(folder);
    if (path.isEmpty() || folderOf(path)) continue;
    const int dirFd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) continue;
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
      ::close(dirFd);
      continue;
    }
    Folder listed;
    listed.path = path;
    while (const dirent* entry = readdir(dir)) {
      const QByteArray name(entry->d_name);
      if (name == "." || name == "..") continue;
      listed.names.insert(QFile::decodeName(name));
      struct stat info {};
      if (fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0)
        listed.files.insert({quint64(info.st_dev), quint64(info.st_ino)});
    }
    closedir(dir);
    m_folders.append(std::move(listed));
  }
}

const FolderSnapshot::Folder* FolderSnapshot::folderOf(const QString& directory) const {
  for (const Folder& folder : m_folders)
    if (folder.path == directory) return &folder;
  return nullptr;
}

bool FolderSnapshot::isNew(const QString& path) const {
  const QFileInfo file(path);
  const QString directory = canonicalFolder(file.absolutePath());
  struct statx info {};
  if (statx(AT_FDCWD, QFile::encodeName(directory + QLatin1Char('/') + file.fileName()).constData(),
            AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME, &info) != 0)
    return false;
  if (!S_ISREG(info.stx_mode)) return false;
  const bool hasBirth = info.stx_mask & STATX_BTIME;
  if (hasBirth && !notBefore(info.stx_btime, m_taken)) return false;
  const Folder* folder = folderOf(directory);
  if (!folder) return hasBirth;
  if (folder->names.contains(file.fileName())) return false;
  const std::pair<quint64, quint64> identity{quint64(makedev(info.stx_dev_major, info.stx_dev_minor)), quint64(info.stx_ino)};
  return !folder->files.contains(identity);
}

QStringList answerFolders() {
  QStringList folders{StandardFolders::pictures(), StandardFolders::home(), QDir::tempPath()};
  QMutexLocker lock(&g_answerFoldersLock);
  for (const QString& folder : earlierAnswerFolders())
    if (!folders.contains(folder)) folders << folder;
  return folders;
}

bool removeIfNew(const QString& uri, const FolderSnapshot& snapshot) {
  const QUrl url(uri);
  if (!url.isLocalFile()) return false;
  const QString path = url.toLocalFile();
  {
    QMutexLocker lock(&g_answerFoldersLock);
    const QString folder = canonicalFolder(QFileInfo(path).absolutePath());
    if (!earlierAnswerFolders().contains(folder)) earlierAnswerFolders() << folder;
    if (isGnomeScreenshotName(QFileInfo(path).fileName()) && !gnomeAnswerFolders().contains(folder))
      gnomeAnswerFolders() << folder;
  }
  if (!snapshot.isNew(path)) {
    qlog(QStringLiteral("📷 Screenshot portal: the desktop's file %1 was there before the request; it stays").arg(path));
    return false;
  }
  if (::unlink(QFile::encodeName(path).constData()) != 0) {
    qlog(QStringLiteral("❌ Screenshot portal: could not remove the desktop's copy %1 (%2)").arg(path, QString::fromLocal8Bit(strerror(errno))));
    return false;
  }
  return true;
}

bool isGnomeScreenshotName(const QString& name) {
  static const QRegularExpression names(QStringLiteral("^Screenshot(-[0-9]+)?\\.png$"));
  return names.match(name).hasMatch();
}

QStringList unansweredScreenshotFolders(const QString& screenshotService) {
  // Only GNOME's backend is known to write its picture and never answer (once it restarted), and
  // only under its own names: where it serves, its folders (Pictures, the home folder as its
  // fallback); wherever a backend of this run answered with such a name, that folder. KDE's, say,
  // names its files as KDE's own screenshot tool names the user's: a file there is never taken
  // for ours without an answer naming it.
  QStringList folders;
  if (screenshotService == QLatin1String(kGnomeScreenshotService))
    folders << canonicalFolder(StandardFolders::pictures()) << canonicalFolder(StandardFolders::home());
  QMutexLocker lock(&g_answerFoldersLock);
  for (const QString& folder : gnomeAnswerFolders())
    if (!folders.contains(folder)) folders << folder;
  // Never the temporary folder, which other programs share.
  folders.removeAll(canonicalFolder(QDir::tempPath()));
  return folders;
}

int removeUnansweredScreenshots(const FolderSnapshot& snapshot, const QStringList& folders) {
  int removed = 0;
  for (const QString& folder : folders) {
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
      if (!isGnomeScreenshotName(name)) continue;
      const QString path = dir.filePath(name);
      if (!snapshot.isNew(path)) continue;
      if (::unlink(QFile::encodeName(path).constData()) != 0) {
        qlog(QStringLiteral("❌ Screenshot portal: could not remove the desktop's unanswered copy %1 (%2)")
                 .arg(path, QString::fromLocal8Bit(strerror(errno))));
        continue;
      }
      qlog(QStringLiteral("📷 Screenshot portal: removed %1, written for a request the desktop never answered").arg(path));
      ++removed;
    }
  }
  return removed;
}

namespace {

// Whole files are kept only up to this: a picture of several 8K displays, with room to spare.
constexpr qint64 kMaxKeptBytes = 256LL * 1024 * 1024;

bool readWhole(const QString& path, qint64 size, QByteArray* bytes) {
  if (size < 0 || size > kMaxKeptBytes) return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  *bytes = file.read(kMaxKeptBytes + 1);
  return bytes->size() <= kMaxKeptBytes && file.error() == QFileDevice::NoError;
}

}  // namespace

namespace {

// The whole of `bytes` to `fd`; false with errno set when it could not.
bool writeAll(int fd, const QByteArray& bytes) {
  qint64 written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    written += n;
  }
  return true;
}

// `.<name>.<pid>-<six letters>.kept`: an entry of a request's names, moved aside while it runs.
QString asideName(const QString& name) {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  QString suffix;
  for (int i = 0; i < 6; ++i) suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
  return QStringLiteral(".%1.%2-%3.kept").arg(name).arg(::getpid()).arg(suffix);
}

const QRegularExpression& asidePattern() {
  static const QRegularExpression pattern(QStringLiteral("^\\.(Screenshot_[0-9]{8}_[0-9]{6}\\.png)\\.([0-9]+)-[A-Za-z0-9]{6}\\.kept$"));
  return pattern;
}

// The entries this process has moved aside, by name: its own to put back, whatever its PID was in
// an ended run (a sandbox's PIDs repeat from one start to the next).
QMutex g_ownAsideLock;
QSet<QString>& ownAside() {
  static QSet<QString> names;
  return names;
}

bool isOwnAside(const QString& aside) {
  QMutexLocker lock(&g_ownAsideLock);
  return ownAside().contains(QFileInfo(aside).fileName());
}

// Moves `path` to a hidden sibling no entry has; the sibling, or empty (with errno) when it stays.
// Known as ours before it exists, so that no look for what an ended run left takes it.
QString moveAside(const QString& path) {
  const QFileInfo entry(path);
  for (int attempt = 0; attempt < 16; ++attempt) {
    const QString aside = entry.absolutePath() + QLatin1Char('/') + asideName(entry.fileName());
    {
      QMutexLocker lock(&g_ownAsideLock);
      ownAside().insert(QFileInfo(aside).fileName());
    }
    if (::renameat2(AT_FDCWD, QFile::encodeName(path).constData(), AT_FDCWD, QFile::encodeName(aside).constData(),
                    RENAME_NOREPLACE) == 0)
      return aside;
    const int failure = errno;
    {
      QMutexLocker lock(&g_ownAsideLock);
      ownAside().remove(QFileInfo(aside).fileName());
    }
    errno = failure;
    if (errno != EEXIST) return {};
  }
  return {};
}

// Whether `pid` is another copy of this program still running (its request may be under way).
bool isRunningPeer(qint64 pid) {
  if (pid <= 0 || pid == qint64(::getpid())) return false;
  const auto comm = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
  };
  const QByteArray theirs = comm(QStringLiteral("/proc/%1/comm").arg(pid));
  return !theirs.isEmpty() && theirs == comm(QStringLiteral("/proc/self/comm"));
}

QString folderWords(const QString& path) {
  const QString folder = QFileInfo(path).absolutePath();
  return canonicalFolder(folder) == canonicalFolder(StandardFolders::pictures()) ? QStringLiteral("Pictures") : folder;
}

QMutex g_tellerLock;
std::function<void(const QString&)>& teller() {
  static std::function<void(const QString&)> tell;
  return tell;
}

void tell(const QStringList& troubles) {
  std::function<void(const QString&)> tell;
  {
    QMutexLocker lock(&g_tellerLock);
    tell = teller();
  }
  for (const QString& trouble : troubles) {
    qlog(QStringLiteral("❌ Screenshot portal: ") + trouble);
    if (tell) tell(trouble);
  }
}

}  // namespace

void setTroubleTeller(std::function<void(const QString& body)> tell) {
  QMutexLocker lock(&g_tellerLock);
  teller() = std::move(tell);
}

KeptNames::KeptNames(const QString& folder, const QDateTime& from, int seconds) {
  clock_gettime(CLOCK_REALTIME_COARSE, &m_taken);
  const QDir dir(folder);
  for (int second = 0; second <= seconds; ++second) {
    const QString path = dir.filePath(from.addSecs(second).toString(QStringLiteral("'Screenshot_'yyyyMMdd_HHmmss'.png'")));
    const QFileInfo entry(path);
    if (!entry.exists() && !entry.isSymLink()) continue;
    Kept kept;
    kept.name = path;
    // Written through a link, the link stays and its target changes: that is what is kept.
    kept.path = entry.isSymLink() ? (entry.exists() ? entry.canonicalFilePath() : entry.symLinkTarget()) : path;
    struct stat info {};
    bool keepable = false;
    if (::lstat(QFile::encodeName(kept.path).constData(), &info) != 0) {
      kept.existed = false;  // a dangling link: a file the desktop makes at its target is its own
      keepable = true;
    } else if (S_ISREG(info.st_mode) && readWhole(kept.path, info.st_size, &kept.bytes)) {
      kept.existed = true;
      kept.mode = info.st_mode & 07777;
      kept.device = info.st_dev;
      kept.inode = info.st_ino;
      kept.times[0] = info.st_atim;
      kept.times[1] = info.st_mtim;
      keepable = true;
    }
    // Moved aside, the entry is out of the desktop's way whatever it is; its bytes, where they
    // could be kept, still mend it should the desktop write once it is back (a late answer).
    kept.aside = moveAside(path);
    if (kept.aside.isEmpty()) {
      const QString reason = QString::fromLocal8Bit(strerror(errno));
      if (!keepable || !S_ISREG(info.st_mode)) {
        if (keepable) {
          m_kept.append(kept);
          continue;
        }
        qlog(QStringLiteral("⚠️ Screenshot portal: %1 is named as the desktop may name its screenshot and can neither be "
                            "moved aside (%2) nor kept to put back").arg(path, reason));
        continue;
      }
      qlog(QStringLiteral("⚠️ Screenshot portal: %1 could not be moved out of the desktop's way (%2); its bytes are kept")
               .arg(path, reason));
    } else if (!keepable) {
      kept.existed = true;  // a file too large to keep, or no regular file: only the move keeps it
      kept.device = 0;
      kept.inode = 0;
    }
    m_kept.append(kept);
  }
}

int KeptNames::returnLeftAside(const QString& folder) {
  const QDir dir(folder);
  int returned = 0;
  for (const QString& entry : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System)) {
    const QRegularExpressionMatch match = asidePattern().match(entry);
    if (!match.hasMatch() || isRunningPeer(match.captured(2).toLongLong())) continue;
    const QString aside = dir.filePath(entry);
    if (isOwnAside(aside)) continue;
    // KDE names its file for the second it saves: a name of a second still to come could yet be
    // taken by the late answer to the ended run's request, so its entry waits for a later look.
    const QDateTime second = QDateTime::fromString(match.captured(1).mid(11, 15), QStringLiteral("yyyyMMdd_HHmmss"));
    if (!second.isValid() || second >= QDateTime::currentDateTime().addSecs(-2)) continue;
    const QString name = dir.filePath(match.captured(1));
    if (::renameat2(AT_FDCWD, QFile::encodeName(aside).constData(), AT_FDCWD, QFile::encodeName(name).constData(),
                    RENAME_NOREPLACE) == 0) {
      qlog(QStringLiteral("📷 Screenshot portal: %1, left moved aside by a run that ended, is back at its name").arg(name));
      ++returned;
      continue;
    }
    // Gone since the listing: another look (the start-up's, a still's) put it back first.
    if (errno == ENOENT) continue;
    // Said once a run: each still looks again.
    static QMutex toldLock;
    static QSet<QString> told;
    {
      QMutexLocker lock(&toldLock);
      if (told.contains(aside)) continue;
      told.insert(aside);
    }
    tell({QStringLiteral("Your file %1 in %2 was moved to the hidden file %3 in the same folder, because another "
                         "file now has its name.")
              .arg(match.captured(1), folderWords(name), entry)});
  }
  return returned;
}

int KeptNames::putBack() {
  QMutexLocker lock(&m_lock);
  int putBack = 0;
  for (Kept& kept : m_kept) {
    const QByteArray path = QFile::encodeName(kept.path);
    if (!kept.aside.isEmpty()) {
      // The desktop's own file at the name is gone by now (it was new, and removed).
      if (::renameat2(AT_FDCWD, QFile::encodeName(kept.aside).constData(), AT_FDCWD, QFile::encodeName(kept.name).constData(),
                      RENAME_NOREPLACE) == 0) {
        qlog(QStringLiteral("📷 Screenshot portal: %1 is back at its name, moved aside while the desktop wrote its screenshot")
                 .arg(kept.name));
        kept.aside.clear();
        ++putBack;
      } else if (errno == ENOENT) {
        qlog(QStringLiteral("⚠️ Screenshot portal: %1, moved aside as %2, is no longer there; someone else took it")
                 .arg(kept.name, kept.aside));
        kept.aside.clear();
      } else {
        qlog(QStringLiteral("⚠️ Screenshot portal: %1 stays moved aside as %2 for now (%3)")
                 .arg(kept.name, kept.aside, QString::fromLocal8Bit(strerror(errno))));
      }
      continue;
    }
    if (kept.inode == 0 && kept.existed) continue;  // kept only by its move: nothing to mend with
    struct statx info {};
    if (statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_SIZE | STATX_BTIME, &info) != 0)
      continue;
    if (!S_ISREG(info.stx_mode)) continue;
    if (!kept.existed) {
      // Made after the request at a dangling link's target: the desktop's picture, through the link.
      if ((info.stx_mask & STATX_BTIME) && !notBefore(info.stx_btime, m_taken)) continue;
      if (::unlink(path.constData()) != 0) {
        qlog(QStringLiteral("❌ Screenshot portal: could not remove the desktop's copy %1, written through the link %2 (%3)")
                 .arg(kept.path, kept.name, QString::fromLocal8Bit(strerror(errno))));
        continue;
      }
      qlog(QStringLiteral("📷 Screenshot portal: removed the desktop's copy %1, written through the link %2").arg(kept.path, kept.name));
      ++putBack;
      continue;
    }
    // Written over in place, as the desktop writes: the same file, other bytes. One replaced by
    // someone else is theirs.
    if (makedev(info.stx_dev_major, info.stx_dev_minor) != kept.device || info.stx_ino != kept.inode) continue;
    QByteArray now;
    if (readWhole(kept.path, qint64(info.stx_size), &now) && now == kept.bytes) continue;
    // A hidden sibling, whole on disk before it takes the name: a crash leaves one or the other.
    const QFileInfo target(kept.path);
    const QString lost = QStringLiteral("The desktop's screenshot was written over your file %1 in %2, and it could not be "
                                        "put back (%3).");
    QByteArray sibling = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    int failure = 0;
    bool whole = false;
    const int fd = ::mkstemp(sibling.data());
    if (fd < 0) {
      failure = errno;
    } else {
      whole = writeAll(fd, kept.bytes);
      if (!whole) failure = errno;
      if (whole && (::fchmod(fd, kept.mode) != 0 || ::futimens(fd, kept.times) != 0 || ::fsync(fd) != 0)) {
        failure = errno;
        whole = false;
      }
      ::close(fd);
      if (whole && ::rename(sibling.constData(), path.constData()) != 0) {
        failure = errno;
        whole = false;
      }
      if (!whole) ::unlink(sibling.constData());
    }
    if (!whole) {
      // No sibling could be made whole there (a full volume, a folder that takes no entries):
      // the bytes go back in place, over the desktop's, whose blocks they may reuse. A crash then
      // leaves nothing worse than the desktop's picture.
      const int inPlace = ::open(path.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
      whole = inPlace >= 0 && writeAll(inPlace, kept.bytes) && ::futimens(inPlace, kept.times) == 0 && ::fsync(inPlace) == 0;
      if (inPlace >= 0) ::close(inPlace);
      if (whole) qlog(QStringLiteral("📷 Screenshot portal: put back %1 in place (no sibling could be written: %2)")
                          .arg(kept.path, QString::fromLocal8Bit(strerror(failure))));
    }
    m_lost.removeIf([&](const QString& said) { return said.contains(target.fileName()); });
    if (!whole) {
      m_lost << lost.arg(target.fileName(), folderWords(kept.path), QString::fromLocal8Bit(strerror(failure)));
      continue;
    }
    struct stat info2 {};
    if (::lstat(path.constData(), &info2) == 0) {
      kept.device = info2.st_dev;
      kept.inode = info2.st_ino;
    }
    qlog(QStringLiteral("📷 Screenshot portal: put back %1, which the desktop wrote its screenshot over").arg(kept.path));
    ++putBack;
  }
  return putBack;
}

QString KeptNames::awaitLateWrite(const FolderSnapshot& before, int ms) {
  QDeadlineTimer deadline(ms);
  QStringList waiting;
  {
    QMutexLocker lock(&m_lock);
    for (const Kept& kept : std::as_const(m_kept))
      if (!kept.aside.isEmpty()) waiting << kept.name;
  }
  if (waiting.isEmpty()) return {};
  // The desktop writes one file a request; it is taken once whole (its size settled).
  QString found;
  qint64 size = -1;
  do {
    if (found.isEmpty()) {
      for (const QString& name : waiting)
        if (before.isNew(name)) found = name;
    } else {
      const qint64 now = QFileInfo(found).size();
      if (now > 0 && now == size) return found;
      size = now;
    }
    QThread::msleep(50);
  } while (!deadline.hasExpired());
  return found;
}

QStringList KeptNames::troubles() const {
  QMutexLocker lock(&m_lock);
  QStringList troubles = m_lost;
  for (const Kept& kept : m_kept)
    if (!kept.aside.isEmpty())
      troubles << QStringLiteral("Your file %1 in %2 was moved to the hidden file %3 in the same folder, because "
                                 "another file now has its name.")
                      .arg(QFileInfo(kept.name).fileName(), folderWords(kept.name), QFileInfo(kept.aside).fileName());
  return troubles;
}

QImage readAnswer(const QString& uri, QString* error) {
  const QUrl url(uri);
  if (!url.isLocalFile()) {
    *error = QStringLiteral("the desktop's screenshot is not a local file (%1)").arg(uri);
    return {};
  }
  const QFileInfo info(url.toLocalFile());
  if (!info.isFile() || info.size() <= 0 || info.size() > kMaxFileBytes) {
    *error = QStringLiteral("the desktop's screenshot file cannot be read (%1)").arg(info.filePath());
    return {};
  }
  QImageReader reader(info.filePath());
  reader.setAutoTransform(false);
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > kMaxSide || size.height() > kMaxSide) {
    *error = QStringLiteral("the desktop's screenshot is not a picture we can read (%1)").arg(info.filePath());
    return {};
  }
  QImage image = reader.read();
  if (image.isNull()) {
    *error = reader.errorString();
    return {};
  }
  // One layout for everything that cuts and encodes it.
  if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  return image;
}

Result take(int timeoutMs) {
  Result result;
  // KDE's backend names its file for the second it saves and writes over whatever has that name,
  // a link's target too: what is there now under the names of the request's seconds is moved out
  // of its way, and put back once the desktop is done. What a run that ended left aside goes
  // back first.
  KeptNames::returnLeftAside(StandardFolders::pictures());
  const auto kept = std::make_shared<KeptNames>(StandardFolders::pictures(), QDateTime::currentDateTime(),
                                                std::clamp(timeoutMs, 0, kMaxKeptSeconds * 1000) / 1000 + 2);
  // Listed once those are out of the way: a file the desktop makes at one of their names is its own.
  const auto before = std::make_shared<const FolderSnapshot>(answerFolders());
  // Each trouble is said once, when first seen.
  const auto told = std::make_shared<QStringList>();
  const auto tellNew = [kept, told] {
    QStringList untold;
    for (const QString& trouble : kept->troubles())
      if (!told->contains(trouble)) untold << trouble;
    *told << untold;
    tell(untold);
    return kept->troubles();
  };
  const QString service = ScreenshotPermission::screenshotService();
  // Closing a request we gave up on does not stop the desktop: GNOME's portal, its permission
  // dialog still up, takes the screenshot once the user answers, writes it, and answers nobody.
  // So the request stays open, and the file its late answer names goes as any other.
  const PortalRequest::LateAnswer late = [before, kept, tellNew](const PortalRequest::Answer& answer) {
    if (answer.ok()) {
      const QString uri = answer.results.value(QStringLiteral("uri")).toString();
      if (removeIfNew(uri, *before))
        qlog(QStringLiteral("📷 Screenshot portal: removed the desktop's late screenshot %1").arg(QUrl(uri).toLocalFile()));
    }
    kept->putBack();
    tellNew();
  };
  result.answer = PortalRequest::call(QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"),
                                      {QString()},
                                      {{QStringLiteral("interactive"), false}, {QStringLiteral("modal"), false}},
                                      timeoutMs, {}, late);
  if (result.answer.outcome == PortalRequest::Answer::Outcome::timedOut)
    removeUnansweredScreenshots(*before, unansweredScreenshotFolders(service));
  // Nothing of the backend's own is shown for a non-interactive request: the front end's access
  // question is all the user could have cancelled. Where the front end never asks (KDE's backend,
  // which answers "cancelled" for its own failures: no Pictures folder, say), the desktop gave
  // nothing, and nobody cancelled anything.
  if (result.answer.outcome == PortalRequest::Answer::Outcome::cancelled && !ScreenshotPermission::frontEndMayAsk()) {
    result.answer.outcome = PortalRequest::Answer::Outcome::failed;
    result.answer.error = QStringLiteral("the desktop gave no screenshot (it stopped the request, and showed no dialog)");
  }
  if (!result.answer.ok()) {
    // A request we withdrew (a quit) is closed, yet a desktop that asks nothing (KDE's) may go on
    // and write its file all the same, over a user's file put back at once: the entries stay out
    // of its way a moment longer, and a file it makes at one of their names meanwhile goes.
    // Its picture is the one asked for: the still is taken from it, as from an answer.
    const QString late = result.answer.outcome == PortalRequest::Answer::Outcome::withdrawn
                             ? kept->awaitLateWrite(*before, kWithdrawnWriteMs)
                             : QString();
    if (late.isEmpty()) {
      kept->putBack();
      result.troubles = tellNew();
      return result;
    }
    qlog(QStringLiteral("📷 Screenshot portal: the desktop wrote %1 after the request was withdrawn").arg(late));
    result.answer.outcome = PortalRequest::Answer::Outcome::success;
    result.answer.error.clear();
    result.answer.results.insert(QStringLiteral("uri"), QUrl::fromLocalFile(late).toString());
  }
  result.uri = result.answer.results.value(QStringLiteral("uri")).toString();
  QString error;
  result.image = readAnswer(result.uri, &error);
  // Read (or not readable): either way the desktop's copy of the whole desktop is not left behind.
  result.removed = removeIfNew(result.uri, *before);
  if (result.removed && QFileInfo(QUrl(result.uri).toLocalFile()).fileName().startsWith(QLatin1String("Screenshot_")))
    qlog(QStringLiteral("📷 Screenshot portal: removed the desktop's copy %1")
             .arg(QUrl(result.uri).toLocalFile()));
  kept->putBack();
  result.troubles = tellNew();
  if (result.image.isNull()) {
    result.answer.outcome = PortalRequest::Answer::Outcome::failed;
    result.answer.error = error;
  }
  return result;
}

}  // namespace PortalScreenshot
