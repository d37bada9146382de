#include "platform/capture/portal/kept_screenshot_names.h"

#include "platform/capture/portal/desktop_screenshot_names.h"
#include "platform/capture/portal/screenshot_troubles.h"
#include "platform/foundation/fd_io.h"
#include "platform/foundation/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using DesktopScreenshotNames::folderWords;

// Whole files are kept only up to this: a picture of several 8K displays, with room to spare.
constexpr qint64 kMaxKeptBytes = 256LL * 1024 * 1024;

// Every KeptNames of the process, under one lock: a name is put back only once no request still
// open covers it, and a leaving process puts them all back at once.
QMutex g_keptLock;
bool g_stopped = false;
QList<KeptNames*>& everyKept() {
  static QList<KeptNames*> kept;
  return kept;
}

bool readWhole(const QString& path, qint64 size, QByteArray* bytes) {
  if (size < 0 || size > kMaxKeptBytes) return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  *bytes = file.read(kMaxKeptBytes + 1);
  return bytes->size() <= kMaxKeptBytes && file.error() == QFileDevice::NoError;
}

bool notBefore(const statx_timestamp& stamp, const timespec& since) {
  return stamp.tv_sec > since.tv_sec || (stamp.tv_sec == since.tv_sec && stamp.tv_nsec >= quint32(since.tv_nsec));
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

// The entries this process has moved aside or adopted, by name: its own to put back, whatever its
// PID was in an ended run (a sandbox's PIDs repeat from one start to the next).
QMutex g_ownAsideLock;
QSet<QString>& ownAside() {
  static QSet<QString> names;
  return names;
}

bool isOwnAside(const QString& aside) {
  QMutexLocker lock(&g_ownAsideLock);
  return ownAside().contains(QFileInfo(aside).fileName());
}

void markOwn(const QString& aside, bool own) {
  QMutexLocker lock(&g_ownAsideLock);
  if (own) ownAside().insert(QFileInfo(aside).fileName());
  else ownAside().remove(QFileInfo(aside).fileName());
}

// Moves `path` to a hidden sibling no entry has; the sibling, or empty (with errno) when it stays.
// Known as ours before it exists, so that no look for what an ended run left takes it.
QString moveAside(const QString& path) {
  const QFileInfo entry(path);
  for (int attempt = 0; attempt < 16; ++attempt) {
    const QString aside = entry.absolutePath() + QLatin1Char('/') + asideName(entry.fileName());
    markOwn(aside, true);
    if (::renameat2(AT_FDCWD, QFile::encodeName(path).constData(), AT_FDCWD, QFile::encodeName(aside).constData(),
                    RENAME_NOREPLACE) == 0)
      return aside;
    const int failure = errno;
    markOwn(aside, false);
    errno = failure;
    if (errno != EEXIST) return {};
  }
  return {};
}

// Whether `pid` is another process of ours still running (the application, or its screenshot
// tool), whose request may be under way.
bool isRunningPeer(qint64 pid) {
  if (pid <= 0 || pid == qint64(::getpid())) return false;
  QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
  return comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("quillora");
}

QString movedAsideWords(const QString& name, const QString& aside) {
  return QStringLiteral("Your file %1 in %2 was moved to the hidden file %3 in the same folder, because another file now "
                        "has its name.")
      .arg(QFileInfo(name).fileName(), folderWords(name), QFileInfo(aside).fileName());
}

}  // namespace

KeptNames::KeptNames(const QString& folder, const QDateTime& from, int seconds)
    : m_folder(DesktopScreenshotNames::canonicalFolder(folder)), m_from(from), m_to(from.addSecs(seconds)) {
  clock_gettime(CLOCK_REALTIME_COARSE, &m_taken);
  QMutexLocker lock(&g_keptLock);
  everyKept().append(this);
  const QDir dir(m_folder);
  for (int second = 0; second <= seconds && !g_stopped; ++second) {
    const QString path = dir.filePath(DesktopScreenshotNames::kdeName(from.addSecs(second)));
    struct stat entry {};
    if (::lstat(QFile::encodeName(path).constData(), &entry) != 0) continue;
    Kept kept;
    kept.name = path;
    kept.path = path;
    // Moved aside, the entry is out of the desktop's way whatever it is, and nothing of it needs
    // reading.
    kept.aside = moveAside(path);
    kept.moved = !kept.aside.isEmpty();
    if (kept.moved) {
      m_kept.append(kept);
      continue;
    }
    const QString reason = QString::fromLocal8Bit(strerror(errno));
    // It stays: its bytes (written through a link, the link stays and its target changes) mend it
    // should the desktop write over it.
    const QFileInfo info(path);
    if (S_ISLNK(entry.st_mode)) kept.path = info.exists() ? info.canonicalFilePath() : info.symLinkTarget();
    struct stat target {};
    if (::lstat(QFile::encodeName(kept.path).constData(), &target) != 0) {
      kept.existed = false;  // a dangling link: a file the desktop makes at its target is its own
      m_kept.append(kept);
      continue;
    }
    if (!S_ISREG(target.st_mode) || !readWhole(kept.path, target.st_size, &kept.bytes)) {
      qlog(QStringLiteral("⚠️ Screenshot portal: %1 is named as the desktop may name its screenshot and can neither be "
                          "moved aside (%2) nor kept to put back").arg(path, reason));
      continue;
    }
    kept.existed = true;
    kept.mode = target.st_mode & 07777;
    kept.device = target.st_dev;
    kept.inode = target.st_ino;
    kept.times[0] = target.st_atim;
    kept.times[1] = target.st_mtim;
    qlog(QStringLiteral("⚠️ Screenshot portal: %1 could not be moved out of the desktop's way (%2); its bytes are kept")
             .arg(path, reason));
    m_kept.append(kept);
  }
}

KeptNames::~KeptNames() {
  QMutexLocker lock(&g_keptLock);
  everyKept().removeAll(this);
}

std::shared_ptr<KeptNames> KeptNames::adopt(const QList<Aside>& entries) {
  std::shared_ptr<KeptNames> adopted(new KeptNames);
  for (const Aside& entry : entries) {
    markOwn(entry.aside, true);
    Kept kept;
    kept.name = entry.name;
    kept.aside = entry.aside;
    kept.moved = true;
    adopted->m_kept.append(kept);
  }
  QMutexLocker lock(&g_keptLock);
  everyKept().append(adopted.get());
  return adopted;
}

void KeptNames::stopKeeping() {
  QMutexLocker lock(&g_keptLock);
  g_stopped = true;
}

bool KeptNames::covers(const QString& name) const {
  if (!m_from.isValid() || DesktopScreenshotNames::canonicalFolder(QFileInfo(name).absolutePath()) != m_folder) return false;
  const std::optional<QDateTime> second = DesktopScreenshotNames::kdeSecond(QFileInfo(name).fileName());
  return second && *second >= m_from && *second <= m_to;
}

QList<KeptNames::Aside> KeptNames::asideNow() const {
  QMutexLocker lock(&g_keptLock);
  QList<Aside> entries;
  for (const Kept& kept : m_kept)
    if (!kept.aside.isEmpty()) entries.append({kept.name, kept.aside});
  return entries;
}

int KeptNames::putBack() {
  QMutexLocker lock(&g_keptLock);
  // From now on this request covers nothing: its names are kept by the others still open alone.
  m_from = {};
  int putBack = 0;
  QList<Kept> still;
  for (Kept& kept : m_kept) {
    if (!kept.aside.isEmpty()) {
      // Another request of ours still open over that name keeps it out of the desktop's way.
      KeptNames* other = nullptr;
      for (KeptNames* open : everyKept())
        if (open != this && !g_stopped && open->covers(kept.name)) other = open;
      if (other) {
        other->m_kept.append(kept);
        continue;
      }
      // The desktop's own file at the name is gone by now (it was new, and removed).
      if (::renameat2(AT_FDCWD, QFile::encodeName(kept.aside).constData(), AT_FDCWD, QFile::encodeName(kept.name).constData(),
                      RENAME_NOREPLACE) == 0) {
        qlog(QStringLiteral("📷 Screenshot portal: %1 is back at its name, moved aside while the desktop wrote its screenshot")
                 .arg(kept.name));
        markOwn(kept.aside, false);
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
      still.append(kept);
      continue;
    }
    if (mendWrittenOver(kept)) ++putBack;
    still.append(kept);
  }
  m_kept = still;
  return putBack;
}

bool KeptNames::mendWrittenOver(Kept& kept) {
  // A moved entry needs no mending, and one gone from a dangling link's target none again.
  if (kept.moved || kept.path.isEmpty()) return false;
  const QByteArray path = QFile::encodeName(kept.path);
  struct statx info {};
  if (statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_SIZE | STATX_BTIME, &info) != 0)
    return false;
  if (!S_ISREG(info.stx_mode)) return false;
  if (!kept.existed) {
    // Made after the request at a dangling link's target: the desktop's picture, through the link.
    if ((info.stx_mask & STATX_BTIME) && !notBefore(info.stx_btime, m_taken)) return false;
    if (::unlink(path.constData()) != 0) {
      qlog(QStringLiteral("❌ Screenshot portal: could not remove the desktop's copy %1, written through the link %2 (%3)")
               .arg(kept.path, kept.name, QString::fromLocal8Bit(strerror(errno))));
      return false;
    }
    qlog(QStringLiteral("📷 Screenshot portal: removed the desktop's copy %1, written through the link %2").arg(kept.path, kept.name));
    kept.path.clear();
    return true;
  }
  // Written over in place, as the desktop writes: the same file, other bytes. One replaced by
  // someone else is theirs.
  if (makedev(info.stx_dev_major, info.stx_dev_minor) != kept.device || info.stx_ino != kept.inode) return false;
  QByteArray now;
  if (readWhole(kept.path, qint64(info.stx_size), &now) && now == kept.bytes) return false;
  // A hidden sibling, whole on disk before it takes the name: a crash leaves one or the other.
  const QFileInfo target(kept.path);
  QByteArray sibling = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
  int failure = 0;
  bool whole = false;
  const int fd = ::mkstemp(sibling.data());
  if (fd < 0) {
    failure = errno;
  } else {
    whole = FdIo::writeAll(fd, kept.bytes);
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
    // No sibling could be made whole there (a full volume, a folder that takes no entries): the
    // bytes go back in place, over the desktop's, whose blocks they may reuse. A crash then leaves
    // nothing worse than the desktop's picture.
    const int inPlace = ::open(path.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    whole = inPlace >= 0 && FdIo::writeAll(inPlace, kept.bytes) && ::futimens(inPlace, kept.times) == 0 && ::fsync(inPlace) == 0;
    if (inPlace >= 0) ::close(inPlace);
    if (whole) qlog(QStringLiteral("📷 Screenshot portal: put back %1 in place (no sibling could be written: %2)")
                        .arg(kept.path, QString::fromLocal8Bit(strerror(failure))));
  }
  m_lost.removeIf([&](const QString& said) { return said.contains(target.fileName()); });
  if (!whole) {
    m_lost << QStringLiteral("The desktop's screenshot was written over your file %1 in %2, and it could not be put back (%3).")
                  .arg(target.fileName(), folderWords(kept.path), QString::fromLocal8Bit(strerror(failure)));
    return false;
  }
  struct stat after {};
  if (::lstat(path.constData(), &after) == 0) {
    kept.device = after.st_dev;
    kept.inode = after.st_ino;
  }
  qlog(QStringLiteral("📷 Screenshot portal: put back %1, which the desktop wrote its screenshot over").arg(kept.path));
  return true;
}

QStringList KeptNames::troubles() const {
  QMutexLocker lock(&g_keptLock);
  QStringList troubles = m_lost;
  for (const Kept& kept : m_kept)
    if (!kept.aside.isEmpty()) troubles << movedAsideWords(kept.name, kept.aside);
  return troubles;
}

int KeptNames::returnLeftAside(const QString& folder, const QSet<qint64>& spared) {
  const QDir dir(folder);
  int returned = 0;
  for (const QString& entry : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System)) {
    const QRegularExpressionMatch match = asidePattern().match(entry);
    if (!match.hasMatch()) continue;
    const qint64 pid = match.captured(2).toLongLong();
    if (spared.contains(pid) || isRunningPeer(pid)) continue;
    const QString aside = dir.filePath(entry);
    if (isOwnAside(aside)) continue;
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
    ScreenshotTroubles::tell({movedAsideWords(name, aside)});
  }
  return returned;
}
