#include "archiver/engine/tar_gzip_parallel_extractor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThread>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

// A namespace of its own inside: the unity build joins this file's helpers with its neighbours'.
namespace {
namespace parallel_tar {

using Outcome = TarGzipParallelExtractor::Result::Outcome;

constexpr size_t kBlock = 512;
// Data waiting for the writers, at most: enough to keep them busy, little enough that a run the
// space watch ends writes next to nothing more.
constexpr size_t kQueuedBytesMost = 8u << 20;
// What a waiting file costs besides its bytes (its name, its job, the allocator's share), counted
// against the same bound: archives of empty files would otherwise queue all of them at once.
constexpr size_t kQueuedCostOfAFile = 4096;
// A file this big is written by the reading thread itself, piece by piece, never held whole.
constexpr qint64 kWrittenInPlaceFrom = 1 << 20;
constexpr qint64 kMetaEntryMost = 1 << 20;  // a long name or an extended header

QString errnoText(const QByteArray& name, int error) {
  return QStringLiteral("%1: %2").arg(QString::fromUtf8(name), QString::fromLocal8Bit(std::strerror(error)));
}

// The gzip stream, inflated as it is read; members one after another as gzip reads them.
class GzipSource {
 public:
  explicit GzipSource(int fd) : m_fd(fd), m_in(256 * 1024), m_out(1 << 20) {
    m_ready = inflateInit2(&m_stream, 15 + 16) == Z_OK;
    if (!m_ready) m_failure = QStringLiteral("zlib could not start");
  }
  ~GzipSource() {
    if (m_ready) inflateEnd(&m_stream);
  }
  GzipSource(const GzipSource&) = delete;
  GzipSource& operator=(const GzipSource&) = delete;

  // Exactly `size` bytes, or false (the stream ended early or is damaged: failure() says).
  bool read(char* out, size_t size) {
    while (size > 0) {
      if (m_position == m_filled && !fill()) return false;
      const size_t piece = std::min(size, m_filled - m_position);
      std::memcpy(out, m_out.data() + m_position, piece);
      m_position += piece;
      out += piece;
      size -= piece;
    }
    return true;
  }
  bool skip(size_t size) {
    while (size > 0) {
      if (m_position == m_filled && !fill()) return false;
      const size_t piece = std::min(size, m_filled - m_position);
      m_position += piece;
      size -= piece;
    }
    return true;
  }
  // What follows the tar's end, read to the stream's end: true when the stream is whole.
  bool drain() {
    m_position = m_filled;
    while (fill()) m_position = m_filled;
    return m_failure.isEmpty();
  }
  QString failure() const { return m_failure.isEmpty() ? QStringLiteral("the gzip stream ends early") : m_failure; }

 private:
  bool fail(const QString& why) {
    m_failure = why;
    return false;
  }
  bool fill() {
    if (!m_ready || !m_failure.isEmpty()) return false;
    m_position = m_filled = 0;
    for (;;) {
      if (m_stream.avail_in == 0 && !m_inputEnded) {
        ssize_t got;
        do got = ::read(m_fd, m_in.data(), m_in.size());
        while (got < 0 && errno == EINTR);
        if (got < 0) return fail(QStringLiteral("the archive could not be read: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        m_inputEnded = got == 0;
        m_stream.next_in = m_in.data();
        m_stream.avail_in = uInt(got);
      }
      if (m_memberEnded) {
        if (m_stream.avail_in == 0) {
          if (m_inputEnded) return false;  // the end, after a whole member
          continue;
        }
        // Another member may follow, as gzip reads it; anything else is left to the tools' words.
        if (m_stream.next_in[0] != 0x1f) return fail(QStringLiteral("bytes follow the gzip stream"));
        inflateReset(&m_stream);
        m_memberEnded = false;
      }
      if (m_stream.avail_in == 0 && m_inputEnded) return fail(QStringLiteral("the gzip stream is cut short"));
      m_stream.next_out = m_out.data();
      m_stream.avail_out = uInt(m_out.size());
      const int status = inflate(&m_stream, Z_NO_FLUSH);
      m_filled = m_out.size() - m_stream.avail_out;
      if (status == Z_STREAM_END) m_memberEnded = true;
      else if (status != Z_OK && status != Z_BUF_ERROR) return fail(QStringLiteral("the gzip stream is damaged"));
      if (m_filled > 0) return true;
    }
  }

  const int m_fd;
  z_stream m_stream{};
  bool m_ready = false;
  std::vector<unsigned char> m_in;
  std::vector<unsigned char> m_out;
  size_t m_position = 0;
  size_t m_filled = 0;
  bool m_inputEnded = false;
  bool m_memberEnded = false;
  QString m_failure;
};

std::optional<QString> writeWhole(int fd, const char* data, size_t size, const QByteArray& name) {
  while (size > 0) {
    const ssize_t wrote = ::write(fd, data, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return errnoText(name, wrote < 0 ? errno : ENOSPC);
    data += wrote;
    size -= size_t(wrote);
  }
  return std::nullopt;
}

int createFile(int root, const QByteArray& name, mode_t mode) {
  // The process's umask applies, as it does to GNU tar's files.
  int fd;
  do fd = ::openat(root, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// Run by root, GNU tar gives each file its mode whole, past the umask; anyone else's umask
// applies.
bool modesKeptWhole() { return ::geteuid() == 0; }

std::optional<QString> finishFile(int fd, mode_t mode, const timespec& mtime, const QByteArray& name) {
  const timespec times[2] = {{0, UTIME_OMIT}, mtime};
  if ((modesKeptWhole() && ::fchmod(fd, mode) != 0) || ::futimens(fd, times) != 0) {
    const int error = errno;
    ::close(fd);
    return errnoText(name, error);
  }
  if (::close(fd) != 0) return errnoText(name, errno);
  return std::nullopt;
}

// A write past the file size limit raises SIGXFSZ in the writing thread, which would end the whole
// process where GNU tar's run ended only tar. Held back while we write and taken off after, the
// write fails with EFBIG like any other failed write, and the run declines.
class FileSizeSignalHeld {
 public:
  FileSizeSignalHeld() {
    const sigset_t only = fileSizeSignal();
    ::pthread_sigmask(SIG_BLOCK, &only, &m_before);
  }
  ~FileSizeSignalHeld() {
    const sigset_t only = fileSizeSignal();
    const timespec now{0, 0};
    while (::sigtimedwait(&only, nullptr, &now) == SIGXFSZ) {
    }
    ::pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
  }
  FileSizeSignalHeld(const FileSizeSignalHeld&) = delete;
  FileSizeSignalHeld& operator=(const FileSizeSignalHeld&) = delete;

 private:
  static sigset_t fileSizeSignal() {
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, SIGXFSZ);
    return only;
  }
  sigset_t m_before{};
};

struct FileJob {
  QByteArray name;
  std::unique_ptr<char[]> data;
  size_t size = 0;
  mode_t mode = 0;
  timespec mtime{};
};

// Threads that each create and write whole small files.
class WriterPool {
 public:
  WriterPool(int root, int writers, std::shared_ptr<ProcessCancelToken> stop) : m_root(root), m_stop(std::move(stop)) {
    for (int i = 0; i < writers; ++i) m_threads.emplace_back([this] { work(); });
  }
  ~WriterPool() { finish(); }

  // False once a writer failed or the run was ended: the job is dropped.
  bool push(FileJob job) {
    std::unique_lock lock(m_lock);
    const size_t cost = job.size + kQueuedCostOfAFile;
    while (!m_queue.empty() && m_queuedBytes + cost > kQueuedBytesMost && m_failure.isEmpty()) {
      if (m_stop->isCancelled()) return false;
      m_roomMade.wait_for(lock, std::chrono::milliseconds(50));
    }
    if (!m_failure.isEmpty()) return false;
    m_queuedBytes += cost;
    m_queue.push_back(std::move(job));
    m_jobWaiting.notify_one();
    return true;
  }
  void finish() {
    {
      std::lock_guard lock(m_lock);
      if (m_closing) return;
      m_closing = true;
    }
    m_jobWaiting.notify_all();
    for (std::thread& thread : m_threads) thread.join();
  }
  QString failure() const {
    std::lock_guard lock(m_lock);
    return m_failure;
  }

 private:
  void work() {
    const FileSizeSignalHeld held;
    for (;;) {
      FileJob job;
      {
        std::unique_lock lock(m_lock);
        m_jobWaiting.wait(lock, [this] { return !m_queue.empty() || m_closing; });
        if (m_queue.empty()) return;
        job = std::move(m_queue.front());
        m_queue.pop_front();
        m_queuedBytes -= job.size + kQueuedCostOfAFile;
        m_roomMade.notify_one();
        if (!m_failure.isEmpty()) continue;
      }
      if (m_stop->isCancelled()) continue;
      std::optional<QString> error;
      const int fd = createFile(m_root, job.name, job.mode);
      if (fd < 0) error = errnoText(job.name, errno);
      else if ((error = writeWhole(fd, job.data.get(), job.size, job.name))) ::close(fd);
      else error = finishFile(fd, job.mode, job.mtime, job.name);
      if (error) {
        std::lock_guard lock(m_lock);
        if (m_failure.isEmpty()) m_failure = *error;
        m_roomMade.notify_all();
      }
    }
  }

  const int m_root;
  const std::shared_ptr<ProcessCancelToken> m_stop;
  mutable std::mutex m_lock;
  std::condition_variable m_jobWaiting;
  std::condition_variable m_roomMade;
  std::deque<FileJob> m_queue;
  size_t m_queuedBytes = 0;
  bool m_closing = false;
  QString m_failure;
  std::vector<std::thread> m_threads;
};

std::optional<qint64> headerNumber(const char* field, size_t length) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(field);
  if (bytes[0] & 0x80) {  // base-256, GNU's form for what octal cannot hold; negative ones are declined
    // GNU tar reads only 0x80 (positive) and 0xff (negative) as the first byte: with any other it fails.
    if (bytes[0] != 0x80) return std::nullopt;
    quint64 value = 0;
    for (size_t i = 1; i < length; ++i) {
      if (value >> 55) return std::nullopt;
      value = value << 8 | bytes[i];
    }
    return qint64(value);
  }
  size_t i = 0;
  while (i < length && bytes[i] == ' ') ++i;
  qint64 value = 0;
  size_t digits = 0;
  for (; i < length && bytes[i] >= '0' && bytes[i] <= '7'; ++i, ++digits) {
    if (value >> 60) return std::nullopt;
    value = value * 8 + (bytes[i] - '0');
  }
  if (digits == 0) return std::nullopt;
  for (; i < length; ++i)
    if (bytes[i] != ' ' && bytes[i] != 0) return std::nullopt;
  return value;
}

bool checksumHolds(const char* header) {
  if (header[148] & 0x80) return false;  // GNU tar reads a checksum in octal only
  const std::optional<qint64> recorded = headerNumber(header + 148, 8);
  if (!recorded) return false;
  qint64 unsignedSum = 0;
  qint64 signedSum = 0;
  for (size_t i = 0; i < kBlock; ++i) {
    const bool field = i >= 148 && i < 156;
    unsignedSum += field ? ' ' : static_cast<unsigned char>(header[i]);
    signedSum += field ? ' ' : static_cast<signed char>(header[i]);
  }
  return *recorded == unsignedSum || *recorded == signedSum;
}

// An owner or group is not applied here, but one GNU tar cannot read makes its run fail, so ours must not succeed.
bool ownerReadable(const char* field) {
  if (std::all_of(field, field + 8, [](char c) { return c == 0; })) return true;  // GNU tar reads it as 0
  const std::optional<qint64> id = headerNumber(field, 8);
  return id && *id <= qint64(std::numeric_limits<quint32>::max());
}

bool isZeroBlock(const char* block) {
  return std::all_of(block, block + kBlock, [](char c) { return c == 0; });
}

QByteArray fieldText(const char* field, size_t length) { return QByteArray(field, qsizetype(::strnlen(field, length))); }

// A name GNU tar prints as it stands and places where it says, below the destination: no
// escapes, no control characters, nothing leading up or out. Gives the name below the staging
// folder ("./" taken off; empty for "./" itself).
std::optional<QByteArray> plainLandedName(QByteArray name, bool folder) {
  if (name.isEmpty() || name.startsWith('/')) return std::nullopt;
  bool ascii = true;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || byte == '\\') return std::nullopt;
    ascii = ascii && byte < 0x80;
  }
  if (!ascii) {
    const QString text = QString::fromUtf8(name);
    if (text.toUtf8() != name || std::any_of(text.begin(), text.end(), [](QChar c) {
          return c == QChar::ReplacementCharacter || (!c.isPrint() && !c.isSurrogate());
        }))
      return std::nullopt;
  }
  if (folder) {
    if (!name.endsWith('/')) return std::nullopt;  // GNU tar prints a folder as it was stored
    name.chop(1);
  } else if (name.endsWith('/')) {
    return std::nullopt;
  }
  if (name == ".") return QByteArray();
  if (name.startsWith("./")) name.remove(0, 2);
  if (name.isEmpty()) return std::nullopt;
  for (const QByteArray& part : name.split('/'))
    if (part.isEmpty() || part == "." || part == "..") return std::nullopt;
  return name;
}

int processUmask() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("Umask:")) {
      bool ok = false;
      const int mask = line.mid(6).trimmed().toInt(&ok, 8);
      return ok ? mask : -1;
    }
  return -1;
}

struct PendingMeta {
  std::optional<QByteArray> path;
  std::optional<qint64> size;
  std::optional<timespec> mtime;
};

// "len key=value\n" records; only the keys GNU tar's extraction would apply here, or ignore
// without a word, are taken.
bool readExtendedHeader(const QByteArray& data, PendingMeta& meta) {
  qsizetype at = 0;
  while (at < data.size()) {
    if (data.at(at) == 0) break;
    const qsizetype space = data.indexOf(' ', at);
    if (space < 0) return false;
    bool ok = false;
    const qsizetype length = data.mid(at, space - at).toLongLong(&ok);
    if (!ok || length <= space - at + 1 || at + length > data.size() || data.at(at + length - 1) != '\n') return false;
    const QByteArray record = data.mid(space + 1, at + length - 1 - space - 1);
    at += length;
    const qsizetype equals = record.indexOf('=');
    if (equals <= 0) return false;
    const QByteArray key = record.left(equals);
    const QByteArray value = record.mid(equals + 1);
    if (key == "path") {
      meta.path = value;
    } else if (key == "size") {
      const qint64 size = value.toLongLong(&ok);
      if (!ok || size < 0) return false;
      meta.size = size;
    } else if (key == "mtime" || key == "atime" || key == "ctime") {
      // Only mtime is applied, but GNU tar fails on any of the three it cannot read.
      const qsizetype dot = value.indexOf('.');
      const qint64 seconds = value.left(dot < 0 ? value.size() : dot).toLongLong(&ok);
      if (!ok || seconds < 0 || value.startsWith('-') || value.startsWith('+')) return false;
      long nanoseconds = 0;
      if (dot >= 0) {
        const QByteArray fraction = (value.mid(dot + 1) + "000000000").left(9);
        for (const char c : value.mid(dot + 1))
          if (c < '0' || c > '9') return false;
        nanoseconds = fraction.toLong(&ok);
        if (!ok) return false;
      }
      if (key == "mtime") meta.mtime = timespec{time_t(seconds), nanoseconds};
    } else if (key == "uid" || key == "gid") {
      // Not applied either; GNU tar fails on one that is not a plain decimal in its range.
      if (value.isEmpty() || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
          value.toULongLong(&ok) > std::numeric_limits<quint32>::max() || !ok)
        return false;
    } else if (key != "uname" && key != "gname" && key != "comment") {
      return false;
    }
  }
  return true;
}

class Run {
 public:
  Run(const TarGzipParallelExtractor::Request& request, int root, int archive, std::shared_ptr<ProcessCancelToken> stop)
      : m_request(request), m_root(root), m_source(archive), m_stop(stop),
        m_pool(root,
               request.writers > 0 ? request.writers : std::clamp(QThread::idealThreadCount(), 2, 4),
               stop) {}

  TarGzipParallelExtractor::Result go() {
    TarGzipParallelExtractor::Result result;
    const std::optional<QString> declined = readAll();
    m_pool.finish();
    if (m_stop->isCancelled()) {
      result.outcome = Outcome::stopped;
      return result;
    }
    QString reason = declined.value_or(m_pool.failure());
    if (reason.isEmpty()) reason = applyFolderMeta();
    if (!reason.isEmpty()) {
      removeMade();
      result.reason = reason;
      return result;
    }
    result.outcome = Outcome::extracted;
    result.printedNames = std::move(m_printed);
    return result;
  }

 private:
  // The whole stream; a reason when it is not one for this reader.
  std::optional<QString> readAll() {
    const FileSizeSignalHeld held;  // the reader writes the big files itself
    m_umask = processUmask();
    if (m_umask < 0) return QStringLiteral("the umask could not be read");
    char header[kBlock];
    PendingMeta pending;
    for (;;) {
      if (m_stop->isCancelled()) return QString();
      if (!m_source.read(header, kBlock)) return m_source.failure();
      if (isZeroBlock(header)) {
        if (!m_source.read(header, kBlock) || !isZeroBlock(header))
          return QStringLiteral("a lone zero block");
        return m_source.drain() ? std::nullopt : std::optional<QString>(m_source.failure());
      }
      if (!checksumHolds(header)) return QStringLiteral("a header's checksum is wrong");
      const bool posix = std::memcmp(header + 257, "ustar\0" "00", 8) == 0;
      if (!posix && std::memcmp(header + 257, "ustar  \0", 8) != 0) return QStringLiteral("not a ustar or GNU header");
      const char type = header[156];
      std::optional<qint64> size = headerNumber(header + 124, 12);
      if (!size || *size < 0) return QStringLiteral("a size cannot be read");
      if (type == 'L' || type == 'x') {
        if (*size > kMetaEntryMost) return QStringLiteral("an extended header is too long");
        QByteArray data(qsizetype(*size), Qt::Uninitialized);
        if (!m_source.read(data.data(), size_t(*size)) || !m_source.skip(padding(*size))) return m_source.failure();
        if (type == 'L') pending.path = fieldText(data.constData(), size_t(data.size()));
        else if (!readExtendedHeader(data, pending)) return QStringLiteral("an extended header this reader leaves to tar");
        continue;
      }
      if (type != '0' && type != '\0' && type != '5') return QStringLiteral("an entry that is neither a file nor a folder");
      if (pending.size) size = pending.size;
      QByteArray name = pending.path.value_or(QByteArray());
      if (!pending.path) {
        name = fieldText(header, 100);
        const QByteArray prefix = posix ? fieldText(header + 345, 155) : QByteArray();
        if (!prefix.isEmpty()) name = prefix + '/' + name;
      }
      const std::optional<qint64> mode = headerNumber(header + 100, 8);
      const std::optional<qint64> seconds = headerNumber(header + 136, 12);
      if (!mode || !seconds) return QStringLiteral("a mode or time cannot be read");
      if (!ownerReadable(header + 108) || !ownerReadable(header + 116))
        return QStringLiteral("an owner or group cannot be read");
      if (*mode & 07000) return QStringLiteral("a mode with set-id or sticky bits");
      const timespec mtime = pending.mtime.value_or(timespec{time_t(*seconds), 0});
      pending = PendingMeta();
      const bool folder = type == '5';
      if (folder && *size != 0) return QStringLiteral("a folder with data");
      const std::optional<QByteArray> landed = plainLandedName(name, folder);
      if (!landed) return QStringLiteral("a name tar would change or escape");
      m_printed << QString::fromUtf8(name);
      if (const std::optional<QString> refused = folder ? placeFolder(*landed, mode_t(*mode & 0777), mtime)
                                                       : placeFile(*landed, *size, mode_t(*mode & 0777), mtime))
        return refused;
    }
  }

  static size_t padding(qint64 size) { return size_t((kBlock - size_t(size) % kBlock) % kBlock); }

  // Every folder above `name`, made as GNU tar makes them when no entry names them.
  std::optional<QString> makeParents(const QByteArray& name) {
    for (qsizetype slash = name.indexOf('/'); slash >= 0; slash = name.indexOf('/', slash + 1)) {
      const QByteArray parent = name.left(slash);
      const auto known = m_kinds.constFind(parent);
      if (known != m_kinds.constEnd()) {
        if (!(*known & kFolder)) return QStringLiteral("an entry below a file");
        continue;
      }
      if (::mkdirat(m_root, parent.constData(), 0777) != 0) return errnoText(parent, errno);
      m_kinds.insert(parent, quint8(kFolder | kMade));
      if (!parent.contains('/')) m_roots << parent;
    }
    return std::nullopt;
  }

  std::optional<QString> claim(const QByteArray& name, bool folder) {
    quint8& kind = m_kinds[name];
    if (kind & kListed) return QStringLiteral("a name the archive holds twice");
    if (kind != kUnknown && bool(kind & kFolder) != folder) return QStringLiteral("a name that changes kind");
    const bool made = kind != kUnknown;
    kind = quint8(kListed | (folder ? kFolder : 0) | (made ? kMade : 0));
    return makeParents(name);
  }

  std::optional<QString> placeFolder(const QByteArray& name, mode_t mode, const timespec& mtime) {
    if (name.isEmpty()) return std::nullopt;  // "./": the staging folder itself
    if (std::optional<QString> refused = claim(name, true)) return refused;
    if (!(m_kinds.value(name) & kMade)) {
      // Written into first, given its own mode and time once everything is in, as GNU tar does.
      if (::mkdirat(m_root, name.constData(), 0700) != 0) return errnoText(name, errno);
      m_kinds[name] |= kMade;
      if (!name.contains('/')) m_roots << name;
    }
    m_folders.push_back({name, mode, mtime});
    return std::nullopt;
  }

  std::optional<QString> placeFile(const QByteArray& name, qint64 size, mode_t mode, const timespec& mtime) {
    if (std::optional<QString> refused = claim(name, false)) return refused;
    if (!name.contains('/')) m_roots << name;
    if (size >= kWrittenInPlaceFrom) return writeInPlace(name, size, mode, mtime);
    FileJob job;
    job.name = name;
    job.size = size_t(size);
    job.mode = mode;
    job.mtime = mtime;
    job.data = std::make_unique_for_overwrite<char[]>(std::max<size_t>(job.size, 1));
    if (!m_source.read(job.data.get(), job.size) || !m_source.skip(padding(size))) return m_source.failure();
    if (!m_pool.push(std::move(job))) return m_stop->isCancelled() ? QString() : m_pool.failure();
    return std::nullopt;
  }

  std::optional<QString> writeInPlace(const QByteArray& name, qint64 size, mode_t mode, const timespec& mtime) {
    const int fd = createFile(m_root, name, mode);
    if (fd < 0) return errnoText(name, errno);
    std::vector<char> piece(static_cast<size_t>(kWrittenInPlaceFrom));
    for (qint64 left = size; left > 0;) {
      if (m_stop->isCancelled()) {
        ::close(fd);
        return QString();
      }
      const size_t now = size_t(std::min<qint64>(left, qint64(piece.size())));
      if (!m_source.read(piece.data(), now)) {
        ::close(fd);
        return m_source.failure();
      }
      if (std::optional<QString> error = writeWhole(fd, piece.data(), now, name)) {
        ::close(fd);
        return error;
      }
      left -= qint64(now);
    }
    if (!m_source.skip(padding(size))) {
      ::close(fd);
      return m_source.failure();
    }
    return finishFile(fd, mode, mtime, name);
  }

  QString applyFolderMeta() {
    for (auto folder = m_folders.rbegin(); folder != m_folders.rend(); ++folder) {
      const timespec times[2] = {{0, UTIME_OMIT}, folder->mtime};
      if (::utimensat(m_root, folder->name.constData(), times, AT_SYMLINK_NOFOLLOW) != 0 ||
          ::fchmodat(m_root, folder->name.constData(), folder->mode & (modesKeptWhole() ? 0777 : ~mode_t(m_umask) & 0777), 0) != 0)
        return errnoText(folder->name, errno);
    }
    return {};
  }

  void removeMade() {
    const QString staging = m_request.stagingFolder;
    for (const QByteArray& root : m_roots) {
      const QString path = staging + QLatin1Char('/') + QString::fromUtf8(root);
      if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()) QDir(path).removeRecursively();
      else QFile::remove(path);
    }
  }

  struct Folder {
    QByteArray name;
    mode_t mode;
    timespec mtime;
  };

  const TarGzipParallelExtractor::Request& m_request;
  const int m_root;
  GzipSource m_source;
  const std::shared_ptr<ProcessCancelToken> m_stop;
  WriterPool m_pool;
  int m_umask = -1;
  // Each name below the staging folder, once (a million-file archive holds a million): whether it is
  // a folder, whether an entry gave it, whether it is made yet.
  static constexpr quint8 kUnknown = 0, kFolder = 1, kListed = 2, kMade = 4;
  QHash<QByteArray, quint8> m_kinds;
  QList<QByteArray> m_roots;        // what was made directly in the staging folder
  std::vector<Folder> m_folders;
  QStringList m_printed;
};

}  // namespace parallel_tar
}  // namespace

namespace TarGzipParallelExtractor {

Result extract(const Request& request) {
  Result declined;
  const int archive = ::open(QFile::encodeName(request.archivePath).constData(), O_RDONLY | O_CLOEXEC);
  if (archive < 0) {
    declined.reason = QStringLiteral("the archive could not be opened");
    return declined;
  }
  const int root =
      ::open(QFile::encodeName(request.stagingFolder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (root < 0) {
    ::close(archive);
    declined.reason = QStringLiteral("the working folder could not be opened");
    return declined;
  }
  auto stop = std::make_shared<ProcessCancelToken>(request.isCancelled ? request.isCancelled : [] { return false; });
  if (request.token) request.token->registerRun(stop);
  Result result;
  {
    parallel_tar::Run run(request, root, archive, stop);
    result = run.go();
  }
  ::close(root);
  ::close(archive);
  return result;
}

}  // namespace TarGzipParallelExtractor
