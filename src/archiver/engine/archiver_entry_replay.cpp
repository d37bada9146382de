#include "archiver/engine/archiver_entry_replay.h"

#include "archiver/engine/archive_file_helpers.h"
#include "platform/foundation/fd_io.h"

#include <QFile>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = ArchiverListedEntry::Kind;
using Why = ArchiverLeftOut::Why;

// A link's target is a path: longer than this, it is no target any file system takes.
constexpr qsizetype kLongestTarget = 64 * 1024;

QByteArray replayScratchName(qsizetype index) { return QByteArray::number(index); }

bool replayNameClimbs(const QString& name) {
  const QStringList parts = name.split(QLatin1Char('/'));
  return parts.contains(QStringLiteral(".."));
}

// Walks down to the folder an entry goes into, making the folders missing on the way; never
// follows a link and never goes into a file. The folder's descriptor, or -1 with `leftOut` set
// (or `error` for a system failure).
int replayParentFolder(int rootFd, const QStringList& parts, std::optional<ArchiverLeftOut>* leftOut, const QString& name,
                       int* error) {
  int folder = ::fcntl(rootFd, F_DUPFD_CLOEXEC, 0);
  QString along;
  for (qsizetype i = 0; folder >= 0 && i + 1 < parts.size(); ++i) {
    const QByteArray part = QFile::encodeName(parts.at(i));
    along += (along.isEmpty() ? QString() : QStringLiteral("/")) + parts.at(i);
    struct stat info {};
    if (::fstatat(folder, part.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT || ::mkdirat(folder, part.constData(), 0777) != 0) {
        *error = errno;
        ::close(folder);
        return -1;
      }
    } else if (S_ISLNK(info.st_mode)) {
      *leftOut = ArchiverLeftOut{name, Why::outside, along};
      ::close(folder);
      return -1;
    } else if (!S_ISDIR(info.st_mode)) {
      *leftOut = ArchiverLeftOut{name, Why::insideAFile, along};
      ::close(folder);
      return -1;
    }
    const int next = ::openat(folder, part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) *error = errno;
    ::close(folder);
    folder = next;
  }
  if (folder < 0 && *error == 0) *error = errno;
  return folder;
}

}  // namespace

ArchiverEntryReplay::ArchiverEntryReplay(QString stagingPath, QList<ArchiverListedEntry> entries, bool refuseClimbingNames)
    : m_stagingPath(std::move(stagingPath)), m_entries(std::move(entries)), m_refuseClimbing(refuseClimbingNames) {
  m_linkTargets.resize(m_entries.size());
  m_filledEntries.resize(m_entries.size(), false);
}

ArchiverEntryReplay::~ArchiverEntryReplay() {
  if (m_fileFd >= 0) ::close(m_fileFd);
  if (m_scratchFd >= 0) ::close(m_scratchFd);
  if (m_stagingFd >= 0) {
    if (!m_scratchName.isEmpty()) archiverRemoveTreeAt(m_stagingFd, m_scratchName);
    ::close(m_stagingFd);
  }
}

QString ArchiverEntryReplay::begin() {
  m_stagingFd = ::open(QFile::encodeName(m_stagingPath).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (m_stagingFd < 0) return QString::fromLocal8Bit(std::strerror(errno));
  QByteArray pattern = QFile::encodeName(m_stagingPath + QStringLiteral("/.quillora-replay-XXXXXX"));
  if (!::mkdtemp(pattern.data())) return QString::fromLocal8Bit(std::strerror(errno));
  m_scratchName = pattern.mid(pattern.lastIndexOf('/') + 1);
  m_scratchFd = ::openat(m_stagingFd, m_scratchName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (m_scratchFd < 0) return QString::fromLocal8Bit(std::strerror(errno));
  return {};
}

void ArchiverEntryReplay::beginBatch(const QList<qsizetype>& entries) {
  m_batch = entries;
  m_position = 0;
  m_overflow = false;
  m_remaining = 0;
  if (!m_batch.isEmpty()) startEntry();
  settle();
}

void ArchiverEntryReplay::settle() {
  while (m_position < m_batch.size() && m_remaining == 0) {
    finishEntry();
    if (!m_filledEntries.at(m_batch.at(m_position))) {
      m_filledEntries[m_batch.at(m_position)] = true;
      ++m_filled;
    }
    if (++m_position < m_batch.size()) startEntry();
  }
}

void ArchiverEntryReplay::takeLinkTarget(qsizetype entry, const QByteArray& target) {
  m_linkTargets[entry] = target;
  if (!m_filledEntries.at(entry)) {
    m_filledEntries[entry] = true;
    ++m_filled;
  }
}

void ArchiverEntryReplay::startEntry() {
  const qsizetype index = m_batch.at(m_position);
  const ArchiverListedEntry& entry = m_entries.at(index);
  m_remaining = entry.streamedBytes;
  if (entry.kind != Kind::file || m_writeError) return;
  // Created with the archived permissions (the umask applies, as it does for every tool).
  m_fileFd = ::openat(m_scratchFd, replayScratchName(index).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                      mode_t(entry.permissions.value_or(0666)));
  if (m_fileFd < 0) m_writeError = errno;
}

void ArchiverEntryReplay::finishEntry() {
  if (m_fileFd < 0) return;
  const std::optional<QDateTime>& modified = m_entries.at(m_batch.at(m_position)).modified;
  if (modified && modified->isValid()) {
    const qint64 ms = modified->toMSecsSinceEpoch();
    struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(ms / 1000), long(ms % 1000) * 1000000L}};
    ::futimens(m_fileFd, times);
  }
  if (::close(m_fileFd) != 0 && !m_writeError) m_writeError = errno;
  m_fileFd = -1;
}

void ArchiverEntryReplay::feed(const QByteArray& piece) {
  qsizetype at = 0;
  while (at < piece.size()) {
    if (m_position >= m_batch.size()) {
      m_overflow = true;
      return;
    }
    const qsizetype index = m_batch.at(m_position);
    const qint64 take = std::min<qint64>(m_remaining, piece.size() - at);
    const ArchiverListedEntry& entry = m_entries.at(index);
    if (entry.kind == Kind::file && m_fileFd >= 0 &&
        !FdIo::writeAll(m_fileFd, QByteArray::fromRawData(piece.constData() + at, qsizetype(take)))) {
      m_writeError = errno ? errno : EIO;
      ::close(m_fileFd);
      m_fileFd = -1;
    } else if (entry.kind == Kind::link && m_linkTargets[index].size() < kLongestTarget) {
      m_linkTargets[index] += piece.mid(at, take);
    }
    at += take;
    m_remaining -= take;
    settle();
  }
}

bool ArchiverEntryReplay::batchComplete() const {
  return !m_overflow && m_writeError == 0 && m_position >= m_batch.size();
}

bool ArchiverEntryReplay::complete() const { return m_writeError == 0 && m_filled == m_entries.size(); }

ArchiverEntryReplay::Placed ArchiverEntryReplay::place() {
  Placed placed;
  QSet<QString> named;
  const auto leaveOut = [&](const ArchiverLeftOut& leftOut) {
    if (named.contains(leftOut.name)) return;
    named.insert(leftOut.name);
    placed.leftOut << leftOut;
  };
  const auto fail = [&](const QString& name, int error) {
    placed.failureErrno = error;
    placed.failure = QStringLiteral("“%1” could not be placed: %2").arg(name, QString::fromLocal8Bit(std::strerror(error)));
  };
  for (qsizetype i = 0; i < m_entries.size() && placed.failure.isEmpty(); ++i) {
    const ArchiverListedEntry& entry = m_entries.at(i);
    const QString landed = archiverLandedName(entry.name);
    if (landed.isEmpty()) continue;
    if (m_refuseClimbing && replayNameClimbs(entry.name)) {
      leaveOut({entry.name, Why::outside, {}});
      continue;
    }
    const QStringList parts = landed.split(QLatin1Char('/'));
    std::optional<ArchiverLeftOut> refused;
    int error = 0;
    const int folder = replayParentFolder(m_stagingFd, parts, &refused, entry.name, &error);
    if (refused) {
      leaveOut(*refused);
      continue;
    }
    if (folder < 0) {
      fail(entry.name, error);
      break;
    }
    const QByteArray last = QFile::encodeName(parts.last());
    struct stat existing {};
    const bool exists = ::fstatat(folder, last.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    const auto done = [&](bool ok) {
      if (!ok) fail(entry.name, errno);
      ::close(folder);
    };
    if (entry.kind == Kind::folder) {
      if (exists && S_ISDIR(existing.st_mode)) {
        done(true);
        continue;
      }
      if (exists && ::unlinkat(folder, last.constData(), 0) != 0) {
        done(false);
        continue;
      }
      done(::mkdirat(folder, last.constData(), mode_t(entry.permissions.value_or(0777) | 0700)) == 0);
      continue;
    }
    if (exists && S_ISDIR(existing.st_mode)) {
      if (::unlinkat(folder, last.constData(), AT_REMOVEDIR) != 0) {
        if (errno == ENOTEMPTY || errno == EEXIST) {
          leaveOut({entry.name, Why::overAFolder, {}});
          done(true);
        } else {
          done(false);
        }
        continue;
      }
    } else if (exists && ::unlinkat(folder, last.constData(), 0) != 0) {
      done(false);
      continue;
    }
    switch (entry.kind) {
      case Kind::file:
        done(::renameat(m_scratchFd, replayScratchName(i).constData(), folder, last.constData()) == 0);
        break;
      case Kind::link: {
        const QByteArray target = entry.streamedBytes > 0 ? m_linkTargets.at(i) : entry.target.value_or(QByteArray());
        if (target.isEmpty() || target.contains('\0')) {
          leaveOut({entry.name, Why::special, {}});
          done(true);
          break;
        }
        done(::symlinkat(target.constData(), folder, last.constData()) == 0);
        break;
      }
      case Kind::hardLink: {
        // Only to a file placed inside, reached through no link.
        const QStringList to = archiverLandedName(QFile::decodeName(entry.target.value_or(QByteArray()))).split(QLatin1Char('/'));
        std::optional<ArchiverLeftOut> outside;
        int toError = 0;
        const int toFolder = to.first().isEmpty() ? -1 : replayParentFolder(m_stagingFd, to, &outside, entry.name, &toError);
        struct stat target {};
        const QByteArray toName = QFile::encodeName(to.last());
        const bool linked = toFolder >= 0 && ::fstatat(toFolder, toName.constData(), &target, AT_SYMLINK_NOFOLLOW) == 0 &&
                            S_ISREG(target.st_mode) && ::linkat(toFolder, toName.constData(), folder, last.constData(), 0) == 0;
        if (toFolder >= 0) ::close(toFolder);
        if (!linked) leaveOut({entry.name, Why::outside, {}});
        done(true);
        break;
      }
      case Kind::folder:
      case Kind::other:
        leaveOut({entry.name, Why::special, {}});
        done(true);
        break;
    }
  }
  return placed;
}
