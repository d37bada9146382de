#include "archiver/engine/archiver_tool_watch.h"

#include "archiver/engine/archiver_extraction_census.h"
#include "platform/foundation/log.h"

#include <QElapsedTimer>
#include <QFile>

#include <chrono>
#include <csignal>
#include <cmath>

namespace {

// Space is looked at often: a tool writing zeros fills a small disk within a tenth of a second.
constexpr int kTickMs = 10;
// Within the pace's reserve, a run let on towards the least reserve is looked at far more often:
// what it writes between two looks is all it can take past that reserve.
constexpr int kCloseTickMs = 1;
// Bytes are looked at every so often: enough for a progress bar.
constexpr int kBytesEveryTicks = 20;
// How long an end takes to stop a tool's writing (its signal, then its last buffers), with room.
constexpr double kEndingSeconds = 0.15;
constexpr qint64 kLeastReserve = 4 * 1024 * 1024;
// The fewest inodes left to the rest of the system; a tool making empty files takes tens of
// thousands a second.
constexpr qint64 kLeastInodeReserve = 64;
// Folders a listing may leave unnamed, made on the way to its entries.
constexpr qint64 kUnlistedFolders = 16;

}  // namespace

void ArchiverToolWatch::Pace::look(qint64 free, qint64 nowMs) {
  const qint64 elapsedMs = nowMs - lastMs;
  if (elapsedMs <= 0) return;
  // The fastest pace lately, fading slowly (by the clock, however often it is looked at): a tool
  // that paused a moment is not trusted to stay slow.
  pace = std::max(double(last - free) * 1000.0 / double(elapsedMs), pace * std::pow(0.98, double(elapsedMs) / kTickMs));
  last = free;
  lastMs = nowMs;
}

ArchiverToolWatch::ArchiverToolWatch(Options options) : m_options(std::move(options)) {
  if (m_options.spaceFolder) {
    const std::optional<qint64> free = archiverFreeBytes(*m_options.spaceFolder);
    m_freeAtStart = free.value_or(0);
    m_bytes.last = m_freeAtStart;
    if (free) m_lowestFree = *free;
    if (const std::optional<qint64> inodes = archiverFreeInodes(*m_options.spaceFolder)) {
      m_inodesLimited = true;
      m_inodesAtStart = *inodes;
      m_inodes.last = *inodes;
    }
    // Nothing says how much it will write: every look counts, from the first.
    m_close = !m_options.expectedBytes || m_options.closeFromStart;
    m_bytes.pace = std::max(m_options.knownPace, 0.0);
  }
  if (!m_options.spaceFolder && (m_options.count == Count::none || !m_options.onBytes)) return;
  m_thread = std::thread([this] { run(); });
}

ArchiverToolWatch::~ArchiverToolWatch() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_stop = true;
  }
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

qint64 ArchiverToolWatch::reserveFor(double bytesPerSecond) {
  return std::max<qint64>(kLeastReserve, qint64(std::max(bytesPerSecond, 0.0) * kEndingSeconds));
}

std::optional<qint64> ArchiverToolWatch::ioCounter(qint64 pid, Count count) {
  if (pid <= 0 || count == Count::none) return std::nullopt;
  QFile io(QStringLiteral("/proc/%1/io").arg(pid));
  if (!io.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray key = count == Count::written ? QByteArrayLiteral("wchar:") : QByteArrayLiteral("rchar:");
  for (const QByteArray& line : io.readAll().split('\n')) {
    if (!line.startsWith(key)) continue;
    bool ok = false;
    const qint64 value = line.mid(key.size()).trimmed().toLongLong(&ok);
    if (ok) return value;
  }
  return std::nullopt;
}

std::optional<qint64> ArchiverToolWatch::lowestFree() {
  if (!m_options.spaceFolder) return std::nullopt;
  if (const std::optional<qint64> free = archiverFreeBytes(*m_options.spaceFolder)) noteFree(*free);
  const qint64 lowest = m_lowestFree.load();
  if (lowest < 0) return std::nullopt;
  return lowest;
}

void ArchiverToolWatch::noteFree(qint64 free) {
  qint64 lowest = m_lowestFree.load();
  while ((lowest < 0 || free < lowest) && !m_lowestFree.compare_exchange_weak(lowest, free)) {
  }
}

bool ArchiverToolWatch::watchSpace(qint64 nowMs) {
  const std::optional<qint64> free = archiverFreeBytes(*m_options.spaceFolder);
  if (!free) return true;
  noteFree(*free);
  m_bytes.look(*free, nowMs);
  const qint64 least = std::max(kLeastReserve, m_options.leastReserve);
  if (*free >= std::max(least, reserveFor(m_bytes.pace))) return true;
  // Only the least reserve, however fast it goes, for a run still within what it was expected to
  // take: the expectation comes from the archive, which may lie, so the disk never fills for it.
  if (m_options.expectedBytes && *free >= least) {
    const qint64 expected = *m_options.expectedBytes;
    if (m_freeAtStart - *free <= expected + expected / 64 + least) {
      m_close = true;
      return true;
    }
  }
  qlog(QStringLiteral("📦 Archiver: %1 bytes left while the tool wrote %2 bytes a second: ended before the disk was full")
           .arg(*free)
           .arg(qint64(m_bytes.pace)));
  end();
  return false;
}

bool ArchiverToolWatch::watchInodes(qint64 nowMs) {
  if (!m_inodesLimited) return true;
  const std::optional<qint64> free = archiverFreeInodes(*m_options.spaceFolder);
  if (!free) return true;
  m_inodes.look(*free, nowMs);
  if (*free >= std::max<qint64>(kLeastInodeReserve, qint64(m_inodes.pace * kEndingSeconds))) return true;
  // A run still within the entries its listing gave is let on to the last inode.
  if (m_options.expectedEntries && *free > 0 && m_inodesAtStart - *free <= *m_options.expectedEntries + kUnlistedFolders)
    return true;
  qlog(QStringLiteral("📦 Archiver: %1 inodes left while the tool made %2 a second: ended before the disk was full")
           .arg(*free)
           .arg(qint64(m_inodes.pace)));
  m_ranOutOfInodes = true;
  end();
  return false;
}

void ArchiverToolWatch::end() {
  m_ranOut = true;
  if (!m_options.token) return;
  // A tool writing at full speed fills what is left while a polite end reaches it: its group
  // (the tool leads one of its own) is held at once, then ended.
  if (const qint64 pid = m_options.token->runningPid(); pid > 0) ::kill(pid_t(-pid), SIGSTOP);
  m_options.token->terminate();
}

void ArchiverToolWatch::run() {
  QElapsedTimer clock;
  clock.start();
  bool watchingSpace = m_options.spaceFolder.has_value();
  for (int tick = 0;; ++tick) {
    {
      std::unique_lock<std::mutex> guard(m_lock);
      const int tickMs = m_close ? kCloseTickMs : kTickMs;
      if (m_wake.wait_for(guard, std::chrono::milliseconds(tickMs), [this] { return m_stop; })) return;
    }
    if (watchingSpace) {
      watchingSpace = watchSpace(clock.elapsed()) && watchInodes(clock.elapsed());
    } else if (m_options.spaceFolder) {
      // An ended tool may still land the write it was in: the lowest space is looked at until
      // the end, so that a disk it filled is never told as stopped before it was full.
      if (const std::optional<qint64> free = archiverFreeBytes(*m_options.spaceFolder)) noteFree(*free);
    }
    if (tick % (m_close ? kBytesEveryTicks * (kTickMs / kCloseTickMs) : kBytesEveryTicks) != 0 || !m_options.onBytes || !m_options.token) continue;
    const qint64 pid = m_options.token->runningPid();
    const std::optional<qint64> bytes = ioCounter(pid, m_options.count);
    if (!bytes) continue;
    // One operation may run its tool several times (zip, once per folder): the counts add up.
    if (pid != m_pid) {
      m_base += m_pidBytes;
      m_pid = pid;
      m_pidBytes = 0;
    }
    if (*bytes <= m_pidBytes) continue;
    m_pidBytes = *bytes;
    m_options.onBytes(m_base + m_pidBytes);
  }
}
