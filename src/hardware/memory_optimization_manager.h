#pragma once

#include "hardware/system_memory_pressure.h"
#include "hardware/process_memory.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <functional>
#include <optional>

class AppleSiliconDetector;
class NotificationCenter;
class Scheduler;
class UserDefaults;
struct Notification;

enum class MemoryPressureLevel { normal, warning, critical, emergency };
QString memoryPressureLevelName(MemoryPressureLevel level);  // "Normal", "Warning", ...
std::optional<MemoryPressureLevel> memoryPressureLevelFromName(const QString& name);

struct MemoryMetrics {
  quint64 usedMemory = 0;   // resident size
  quint64 totalMemory = 0;  // the machine's physical memory
  quint64 peakMemory = 0;
  MemoryPressureLevel memoryPressure = MemoryPressureLevel::normal;
  QDateTime timestamp;
  double percentage() const { return totalMemory ? double(usedMemory) / double(totalMemory) * 100.0 : 0; }
};

// What the clean-ups reach outside this area; the application wires the real ones.
struct MemoryOptimizationHooks {
  std::function<void()> flushAllPools;    // capture engines' pixel-buffer pools
  std::function<void()> releaseAllPools;
  std::function<void()> clearUrlCache;
  std::function<void()> relaunch;          // relaunch the application
  std::function<bool()> isRecording;
  std::function<SystemMemoryPressure()> currentPressure;  // the monitor's level
  std::function<QString()> temporaryFolder;               // our per-user temporary folder
};

// Gives memory back when it runs short: graded clean-ups on request of the memory pressure
// monitor, and its own periodic check against a threshold chosen for this machine.
class MemoryOptimizationManager : public QObject {
  Q_OBJECT
 public:
  static constexpr double kMinimumOptimizationIntervalSeconds = 600;

  MemoryOptimizationManager(ProcessMemorySources sources, UserDefaults& defaults, NotificationCenter& center,
                            Scheduler& scheduler, AppleSiliconDetector& detector, MemoryOptimizationHooks hooks,
                            QObject* parent = nullptr);
  ~MemoryOptimizationManager() override;
  static MemoryOptimizationManager& shared();
  // The hooks the shared manager is created with; set by the application at start-up, before
  // the first memory pressure creates it. The recording state, monitor level and temporary
  // folder have defaults; the pools, URL cache and relaunch do nothing until set.
  static void setSharedHooks(MemoryOptimizationHooks hooks);

  std::optional<MemoryMetrics> currentMetrics() const { return m_currentMetrics; }
  const QList<MemoryMetrics>& memoryHistory() const { return m_memoryHistory; }
  bool isAutoOptimizationEnabled() const { return m_isAutoOptimizationEnabled; }
  double optimizationThreshold() const { return m_optimizationThreshold; }
  int maxHistorySize() const { return m_maxHistorySize; }
  void setMaxHistorySize(int size) { m_maxHistorySize = size; }
  quint64 peakMemoryUsage() const { return m_peakMemoryUsage; }
  QDateTime lastOptimizationTime() const { return m_lastOptimizationTime; }
  double optimizationInterval() const { return m_optimizationInterval; }
  int nextCheckIntervalMs() const { return m_nextCheckIntervalMs; }
  bool isSmallMachine() const;

  void performOptimization();  // the full optimisation, at most once in 600 s
  void lightOptimization();
  void mediumOptimization();
  void emergencyOptimization();

  // The monitor's direct answer to a new level; the notification handler does not repeat it.
  void respondToPressure(SystemMemoryPressure level);
  void handleMemoryPressureEvent(const Notification& notification);

  // Takes one sample now; it is recorded on the next turn of the main queue.
  std::optional<MemoryMetrics> takeSample();

 signals:
  void metricsChanged();

 private:
  void configureForChip();
  void scheduleNextCheck();
  void runCheck();
  void record(const MemoryMetrics& metrics);
  void releaseCaches(bool thorough);
  void clearTemporaryFiles();
  void showHighMemoryAlert();
  WorkloadState workload() const;

  ProcessMemorySources m_sources;
  UserDefaults& m_defaults;
  NotificationCenter& m_center;
  Scheduler& m_scheduler;
  AppleSiliconDetector& m_detector;
  MemoryOptimizationHooks m_hooks;

  std::optional<MemoryMetrics> m_currentMetrics;
  QList<MemoryMetrics> m_memoryHistory;
  bool m_isAutoOptimizationEnabled = true;
  double m_optimizationThreshold = 80;
  int m_maxHistorySize = 100;
  quint64 m_peakMemoryUsage = 0;
  QDateTime m_lastOptimizationTime;  // invalid: the distant past
  double m_optimizationInterval = 60;
  int m_nextCheckIntervalMs = 0;
  quint64 m_timerGeneration = 0;
  quint64 m_observerToken = 0;
  SystemMemoryPressure m_lastCleanupLevel = SystemMemoryPressure::normal;
  bool m_alertShowing = false;
};
