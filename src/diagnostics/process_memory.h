#pragma once

#include "app/hardware/system_memory_pressure.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

// How busy the application is, which sets how often the memory monitors look. The recording
// engines own the real workload detector; until the application wires it, the monitors assume
// "heavy" while a recording runs and "light" otherwise.
enum class WorkloadState { idle, light, heavy, backgrounded };
QString workloadStateTitle(WorkloadState state);  // "Idle", "Light", "Heavy", "Backgrounded"

// The memory facts both monitors read, each replaceable so tests can drive them.
struct ProcessMemorySources {
  // This process's resident size in bytes; none when it cannot be read.
  std::function<std::optional<quint64>()> residentSize;
  // The machine's physical memory in bytes (0 when unknown).
  std::function<quint64()> physicalMemory;
  // The text of the kernel's memory pressure file; none where the kernel has none.
  std::function<std::optional<QByteArray>()> pressureStallText;
  std::function<WorkloadState()> workload;

  // /proc/self/statm, sysconf, /proc/pressure/memory and the recording manager's state.
  static ProcessMemorySources fromSystem();
};

namespace ProcessMemory {
// Resident pages (second field of statm) times the page size.
std::optional<quint64> residentSizeFromStatm(const QByteArray& statm, long pageSize);
// The system's own memory pressure from a PSI text: "full avg10" of 10 % or more is critical,
// "some avg10" of 10 % or more a warning, else normal; none when the text cannot be read.
std::optional<SystemMemoryPressure> levelFromPressureStall(const QByteArray& text);
}  // namespace ProcessMemory
