#include "platform/foundation/pending_saves.h"

#include "platform/foundation/log.h"

#include <QList>
#include <QMutex>
#include <QSemaphore>
#include <QPair>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <pthread.h>
#include <sys/types.h>
#include <unistd.h>

namespace {
std::atomic<int> pending{0};
std::atomic<bool> quitting{false};
std::atomic<int> failed{0};
QMutex awaitingLock;
quint64 lastAwaiting = 0;
QList<QPair<quint64, std::function<void()>>> awaiting;

// A thread that only looks, every few milliseconds, at an outside encoder (or a disk) that does
// nothing still spends a little processor time at each look: that is waiting, not progress. Its
// time counts once it comes to this share of the wall time since the last look at it, measured
// over windows long enough for one look not to weigh.
constexpr quint64 kWorkingShareDivisor = 10;  // a tenth of one core
constexpr quint64 kShortestWindowNs = 40'000'000;

struct Worker {
  quint64 id = 0;
  clockid_t cpuClock{};
  pid_t thread = 0;
  quint64 windowCpuNs = 0;
  quint64 windowStartNs = 0;
  quint64 workedNs = 0;  // the processor time of the windows it worked in
};
// Held while a worker's clock or counters are read: its thread cannot end (and its clock go)
// in the middle.
QMutex workersLock;
quint64 lastWorker = 0;
QList<Worker> workers;
// What the workers that have finished did, each finish counting as progress of its own.
quint64 finishedParts = 0;

quint64 cpuNanoseconds(clockid_t clock) {
  timespec now{};
  if (::clock_gettime(clock, &now) != 0) return 0;
  return quint64(now.tv_sec) * 1000000000ull + quint64(now.tv_nsec);
}

quint64 monotonicNanoseconds() { return cpuNanoseconds(CLOCK_MONOTONIC); }

// Closes the worker's window once it is long enough, counting its time if it worked in it.
// Called with workersLock held.
void measure(Worker& worker) {
  const quint64 now = monotonicNanoseconds();
  const quint64 wall = now - worker.windowStartNs;
  if (wall < kShortestWindowNs) return;
  const quint64 cpu = cpuNanoseconds(worker.cpuClock);
  const quint64 spent = cpu > worker.windowCpuNs ? cpu - worker.windowCpuNs : 0;
  if (spent * kWorkingShareDivisor >= wall) worker.workedNs += spent;
  worker.windowCpuNs = cpu;
  worker.windowStartNs = now;
}

// What the thread has handed to write() so far (the "wchar" of its io counters).
quint64 bytesWritten(pid_t thread) {
  QFile io(QStringLiteral("/proc/self/task/%1/io").arg(thread));
  if (!io.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : io.readAll().split('\n'))
    if (line.startsWith("wchar:")) return line.mid(6).trimmed().toULongLong();
  return 0;
}
// An outside program doing a save's work, looked at through its PID while it runs.
struct Outside {
  quint64 id = 0;
  std::function<qint64()> runningPid;
  qint64 pid = 0;         // the one last looked at
  quint64 lastSeen = 0;   // its processor time and bytes written then
};
QList<Outside> outsiders;  // under workersLock

// Threads started while a helper guard is held, looked at through /proc as outsiders are.
struct Helpers {
  quint64 id = 0;
  QSet<pid_t> before;            // the threads there when the guard began: not its helpers
  QHash<pid_t, quint64> seen;    // each helper's processor time (ns) and bytes written, at most
};
QList<Helpers> helperGuards;  // under workersLock

QSet<pid_t> threadsNow() {
  QSet<pid_t> threads;
  for (const QString& name : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    threads.insert(pid_t(name.toInt()));
  return threads;
}

// Processor time (ns) and bytes written of this process's thread `thread`, 0 once it is gone.
quint64 threadWork(pid_t thread) {
  quint64 total = 0;
  QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(thread));
  if (stat.open(QIODevice::ReadOnly)) {
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    static const quint64 nsPerTick = 1000000000ull / quint64(std::max(1L, ::sysconf(_SC_CLK_TCK)));
    if (fields.size() > 12) total += (fields.at(11).toULongLong() + fields.at(12).toULongLong()) * nsPerTick;
  }
  return total + bytesWritten(thread);
}

quint64 helpersTotal(const Helpers& helpers) {
  quint64 sum = 0;
  for (const quint64 work : helpers.seen) sum += work;
  return sum;
}
std::atomic<bool> leaving{false};

// Processor time (ns) and bytes written of process `pid`, 0 when it cannot be read.
quint64 outsideWork(qint64 pid) {
  if (pid <= 0) return 0;
  quint64 total = 0;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (stat.open(QIODevice::ReadOnly)) {
    // The command name may hold spaces: the fields are counted from after its closing ')'.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    static const quint64 nsPerTick = 1000000000ull / quint64(std::max(1L, ::sysconf(_SC_CLK_TCK)));
    if (fields.size() > 12) total += (fields.at(11).toULongLong() + fields.at(12).toULongLong()) * nsPerTick;
  }
  QFile io(QStringLiteral("/proc/%1/io").arg(pid));
  if (io.open(QIODevice::ReadOnly))
    for (const QByteArray& line : io.readAll().split('\n'))
      if (line.startsWith("wchar:")) total += line.mid(6).trimmed().toULongLong();
  return total;
}

}  // namespace

namespace PendingSaves {

OutsideWorker::OutsideWorker(std::function<qint64()> runningPid) {
  QMutexLocker locker(&workersLock);
  m_id = ++lastWorker;
  outsiders.append({m_id, std::move(runningPid), 0, 0});
}

OutsideWorker::~OutsideWorker() {
  QMutexLocker locker(&workersLock);
  for (qsizetype i = 0; i < outsiders.size(); ++i)
    if (outsiders.at(i).id == m_id) {
      finishedParts += outsiders.at(i).lastSeen + 1;
      outsiders.removeAt(i);
      break;
    }
}

HelperThreads::HelperThreads() {
  Helpers helpers;
  helpers.before = threadsNow();
  QMutexLocker locker(&workersLock);
  helpers.id = m_id = ++lastWorker;
  helperGuards.append(std::move(helpers));
}

HelperThreads::~HelperThreads() {
  QMutexLocker locker(&workersLock);
  for (qsizetype i = 0; i < helperGuards.size(); ++i)
    if (helperGuards.at(i).id == m_id) {
      finishedParts += helpersTotal(helperGuards.at(i)) + 1;
      helperGuards.removeAt(i);
      break;
    }
}

namespace {

// Files put in place whose record is still to be made (under unlistedLock, as `leaving` is set).
QMutex unlistedLock;
QHash<quint64, QString> unlisted;
quint64 lastUnlisted = 0;

void removeLeftFile(const QString& path) {
  if (QFile::remove(path))
    qlog(QStringLiteral("🗑️ Quit: removed %1, of a screenshot the quit let go of")
             .arg(QFileInfo(path).fileName()));
}

}  // namespace

void leaveUnfinished() {
  QHash<quint64, QString> left;
  {
    QMutexLocker locker(&unlistedLock);
    leaving = true;
    left.swap(unlisted);
  }
  for (const QString& path : std::as_const(left)) removeLeftFile(path);
}
bool leavingUnfinished() { return leaving.load(); }

Token removedIfLetGo(const QString& path) {
  {
    QMutexLocker locker(&unlistedLock);
    if (!leaving) {
      const quint64 id = ++lastUnlisted;
      unlisted.insert(id, path);
      return Token(static_cast<const void*>(&unlisted), [id](const void*) {
        QMutexLocker locker(&unlistedLock);
        unlisted.remove(id);
      });
    }
  }
  removeLeftFile(path);
  return {};
}

Token begin() {
  pending.fetch_add(1);
  return Token(static_cast<const void*>(&pending), [](const void*) { pending.fetch_sub(1); });
}

int count() { return pending.load(); }

Token awaitingAnswer(std::function<void()> settle) {
  quint64 id = 0;
  {
    QMutexLocker locker(&awaitingLock);
    id = ++lastAwaiting;
    awaiting.append({id, std::move(settle)});
  }
  pending.fetch_add(1);
  return Token(static_cast<const void*>(&pending), [id](const void*) {
    {
      QMutexLocker locker(&awaitingLock);
      awaiting.removeIf([id](const auto& entry) { return entry.first == id; });
    }
    pending.fetch_sub(1);
  });
}

void settleForQuit() {
  quitting = true;
  QList<QPair<quint64, std::function<void()>>> now;
  {
    QMutexLocker locker(&awaitingLock);
    now = awaiting;
  }
  // Outside the lock: a settle lets its own token go.
  for (const auto& entry : now)
    if (entry.second) entry.second();
}

bool quitUnderWay() { return quitting.load(); }

void noteFailed() { failed.fetch_add(1); }

int failedCount() { return failed.load(); }

WorkingHere::WorkingHere() {
  // The test session's stand-in for a disk that hangs: every save's worker waits here for ever.
  static const bool stalled = qEnvironmentVariable("QUILLORA_TEST_SESSION") == QLatin1String("1") &&
                              qEnvironmentVariable("QUILLORA_TEST_STALLED_SAVES") == QLatin1String("1");
  if (stalled) QSemaphore().acquire();
  Worker worker;
  if (::pthread_getcpuclockid(::pthread_self(), &worker.cpuClock) != 0) return;
  worker.thread = ::gettid();
  worker.windowCpuNs = cpuNanoseconds(worker.cpuClock);
  worker.windowStartNs = monotonicNanoseconds();
  QMutexLocker locker(&workersLock);
  worker.id = m_id = ++lastWorker;
  workers.append(worker);
  locker.unlock();
  // The test session's stand-in for a slow machine: each step works this long before its own
  // work, so that an ending sent a moment after Save surely finds the Save under way.
  static const int slowMs = qEnvironmentVariable("QUILLORA_TEST_SESSION") == QLatin1String("1")
                                ? qEnvironmentVariableIntValue("QUILLORA_TEST_SLOW_SAVES")
                                : 0;
  if (slowMs > 0) {
    const quint64 until = monotonicNanoseconds() + quint64(slowMs) * 1000000;
    while (monotonicNanoseconds() < until) {
    }
  }
}

WorkingHere::~WorkingHere() {
  if (m_id == 0) return;
  QMutexLocker locker(&workersLock);
  for (qsizetype i = 0; i < workers.size(); ++i)
    if (workers.at(i).id == m_id) {
      // What it did stays counted, so that the measure only grows.
      finishedParts += workers.at(i).workedNs + bytesWritten(workers.at(i).thread) + 1;
      workers.removeAt(i);
      break;
    }
}

namespace {

QThreadPool& savesThreads() {
  // Never destroyed: a worker stuck in a Save outlives the application object, and the process
  // ends without joining it.
  static QThreadPool* const pool = [] {
    auto* threads = new QThreadPool;
    threads->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
    return threads;
  }();
  return *pool;
}

}  // namespace

void start(std::function<void()> work) {
  savesThreads().start([work = std::move(work)] {
    const WorkingHere working;
    work();
  });
}

void startUnmarked(std::function<void()> work) { savesThreads().start(std::move(work)); }

quint64 progress() {
  QMutexLocker locker(&workersLock);
  quint64 sum = finishedParts;
  for (Worker& worker : workers) {
    measure(worker);
    sum += worker.workedNs + bytesWritten(worker.thread);
  }
  for (Outside& outside : outsiders) {
    // A run after another (a second encoder) adds its own from nothing: what the last one did stays.
    const qint64 pid = outside.runningPid ? outside.runningPid() : 0;
    if (pid != outside.pid) {
      finishedParts += outside.lastSeen;
      sum += outside.lastSeen;
      outside.pid = pid;
      outside.lastSeen = 0;
    }
    outside.lastSeen = std::max(outside.lastSeen, outsideWork(pid));
    sum += outside.lastSeen;
  }
  for (Helpers& helpers : helperGuards) {
    // A helper that has ended keeps what it was last seen to have done.
    for (const pid_t thread : threadsNow())
      if (!helpers.before.contains(thread)) {
        quint64& seen = helpers.seen[thread];
        seen = std::max(seen, threadWork(thread));
      }
    sum += helpersTotal(helpers);
  }
  return sum;
}

}  // namespace PendingSaves
