#pragma once

#include "hardware/system_memory_pressure.h"

#include <QObject>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

// How busy the application is, which sets how often the memory monitors look. The recording
// engines own a workload detector that also tells the background from the foreground; the
// monitors go by what uses memory instead: "heavy" while a recording runs (also from the tray,
// in the background), "light" while only the camera window is open, "idle" otherwise.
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
  // Arms a kernel trigger on the memory stall and calls `onStall` (on the caller's thread) each
  // time it fires; the trigger lives as long as the object returned. Null where the kernel gives
  // none (an older kernel, a container without pressure files, a refused write).
  std::function<std::unique_ptr<QObject>(std::function<void()> onStall)> watchPressureStall;
  std::function<WorkloadState()> workload;

  // /proc/self/statm, sysconf, /proc/pressure/memory (a PSI trigger polled on its descriptor) and
  // the recording manager's recording and camera window.
  static ProcessMemorySources fromSystem();
};

namespace ProcessMemory {
// Resident pages (second field of statm) times the page size.
std::optional<quint64> residentSizeFromStatm(const QByteArray& statm, long pageSize);
// The system's own memory pressure from a PSI text: "full avg10" of 10 % or more is critical,
// "some avg10" of 10 % or more a warning, else normal; none when the text cannot be read.
std::optional<SystemMemoryPressure> levelFromPressureStall(const QByteArray& text);
// The trigger written to the pressure file: 150 ms of "some" stall within a 2 s window, a window
// the kernel also accepts from unprivileged processes.
inline constexpr char kPressureStallTrigger[] = "some 150000 2000000";
// A trigger on `path` (a PSI file) watched on the current thread's event loop; null when refused.
std::unique_ptr<QObject> watchPressureStall(const QString& path, std::function<void()> onStall);
}  // namespace ProcessMemory
