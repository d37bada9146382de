#include "diagnostics/process_memory.h"

#include "recording/manager/recording_manager.h"

#include <QFile>
#include <QList>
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
  sources.workload = [] {
    return RecordingManager::shared().isRecording() ? WorkloadState::heavy : WorkloadState::light;
  };
  return sources;
}
