#include "hardware/process_memory.h"

#include "settings/store/recording_activity.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QSocketNotifier>
#include <fcntl.h>
#include <unistd.h>

QString workloadStateTitle(WorkloadState state) {
  switch (state) {
    case WorkloadState::idle: return QStringLiteral("Idle");
    case WorkloadState::light: return QStringLiteral("Light");
    case WorkloadState::heavy: return QStringLiteral("Heavy");
    case WorkloadState::backgrounded: return QStringLiteral("Backgrounded");
  }
  return QStringLiteral("Light");
}

namespace {
std::optional<QByteArray> readSmallFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.read(4096);
}
}  // namespace

std::optional<quint64> ProcessMemory::residentSizeFromStatm(const QByteArray& statm, long pageSize) {
  const QList<QByteArray> fields = statm.simplified().split(' ');
  if (fields.size() < 2 || pageSize <= 0) return std::nullopt;
  bool ok = false;
  const quint64 pages = fields.at(1).toULongLong(&ok);
  if (!ok) return std::nullopt;
  return pages * quint64(pageSize);
}

std::optional<SystemMemoryPressure> ProcessMemory::levelFromPressureStall(const QByteArray& text) {
  std::optional<double> some;
  std::optional<double> full;
  for (const QByteArray& line : text.split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.isEmpty()) continue;
    for (const QByteArray& field : fields) {
      if (!field.startsWith("avg10=")) continue;
      bool ok = false;
      const double value = field.mid(6).toDouble(&ok);
      if (!ok) continue;
      if (fields.first() == "some") some = value;
      if (fields.first() == "full") full = value;
    }
  }
  if (!some && !full) return std::nullopt;
  if (full.value_or(0) >= 10.0) return SystemMemoryPressure::critical;
  if (some.value_or(0) >= 10.0) return SystemMemoryPressure::warning;
  return SystemMemoryPressure::normal;
}

ProcessMemorySources ProcessMemorySources::fromSystem() {
  ProcessMemorySources sources;
  sources.residentSize = []() -> std::optional<quint64> {
    const auto statm = readSmallFile(QStringLiteral("/proc/self/statm"));
    if (!statm) return std::nullopt;
    return ProcessMemory::residentSizeFromStatm(*statm, sysconf(_SC_PAGESIZE));
  };
  sources.physicalMemory = []() -> quint64 {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? quint64(pages) * quint64(pageSize) : 0;
  };
  sources.pressureStallText = [] { return readSmallFile(QStringLiteral("/proc/pressure/memory")); };
  sources.watchPressureStall = [](std::function<void()> onStall) {
    return ProcessMemory::watchPressureStall(QStringLiteral("/proc/pressure/memory"), std::move(onStall));
  };
  sources.workload = [] {
    if (RecordingActivity::recordingRuns()) return WorkloadState::heavy;
    return RecordingActivity::cameraWindowShows() ? WorkloadState::light : WorkloadState::idle;
  };
  return sources;
}

namespace {

// Owns the trigger's descriptor; the event loop polls it and wakes us only when the kernel
// reports the stall (POLLPRI), never on a timer.
class PressureStallTrigger final : public QObject {
 public:
  PressureStallTrigger(int fd, std::function<void()> onStall) : m_fd(fd), m_notifier(fd, QSocketNotifier::Exception) {
    m_burst.start();
    QObject::connect(&m_notifier, &QSocketNotifier::activated, this, [this, onStall = std::move(onStall)] {
      // The kernel signals a trigger at most once per window; a descriptor that keeps reporting
      // (its pressure file was removed with its cgroup) is given up rather than spun on.
      if (m_burst.elapsed() > 1000) {
        m_burst.restart();
        m_burstCount = 0;
      }
      if (++m_burstCount > 20) {
        m_notifier.setEnabled(false);
        return;
      }
      onStall();
    });
  }
  ~PressureStallTrigger() override {
    m_notifier.setEnabled(false);
    ::close(m_fd);
  }

 private:
  int m_fd;
  QSocketNotifier m_notifier;
  QElapsedTimer m_burst;
  int m_burstCount = 0;
};

}  // namespace

std::unique_ptr<QObject> ProcessMemory::watchPressureStall(const QString& path, std::function<void()> onStall) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // The kernel reads the trigger up to its terminating zero byte.
  if (::write(fd, kPressureStallTrigger, sizeof kPressureStallTrigger) < 0) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PressureStallTrigger>(fd, std::move(onStall));
}
