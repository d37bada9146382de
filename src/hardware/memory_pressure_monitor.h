#pragma once

#include "hardware/system_memory_pressure.h"
#include "hardware/process_memory.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

class AppleSiliconDetector;
class MemoryOptimizationManager;
class NotificationCenter;
class Scheduler;

// The camera frame-rate throttle the monitor drives; the adaptive frame-rate controller by default.
struct FrameRateThrottle {
  std::function<void(double)> beginGradualReduction;
  std::function<void(double)> reduceFrameRate;
  std::function<void()> beginGradualRestoration;
  static FrameRateThrottle adaptiveController();
};

// Keeps the application-wide memory pressure level from two inputs (the kernel's pressure
// stall information and this process's share of physical memory), and answers each change:
// log, "MemoryPressureDidChange", frame-rate throttle and the clean-up of the level.
class MemoryPressureMonitor : public QObject {
  Q_OBJECT
 public:
  enum class SystemEvent { warning, critical, normal };

  // The kernel's pressure file is read when its trigger fires (no timer at all while there is no
  // pressure), then this often until the level is back to normal and the last trigger is at least
  // kPressureStallSettleMs old (the file's ten-second average lags the stall).
  static constexpr int kPressureStallPollMs = 2000;
  static constexpr int kPressureStallSettleMs = 20000;
  // Where the kernel gives no trigger: read with every resident-size poll, and at least this often.
  static constexpr int kPressureStallFallbackPollMs = 60000;

  MemoryPressureMonitor(ProcessMemorySources sources, NotificationCenter& center, Scheduler& scheduler,
                        AppleSiliconDetector& detector, FrameRateThrottle throttle,
                        std::function<MemoryOptimizationManager&()> optimizer, QObject* parent = nullptr);
  static MemoryPressureMonitor& shared();

  SystemMemoryPressure currentPressure() const { return m_currentPressure; }
  double memoryUsagePercentage() const { return m_memoryUsagePercentage; }
  bool isMonitoring() const { return m_monitoring; }
  int pollingIntervalMs() const { return m_pollingIntervalMs; }
  // Whether a timer of this monitor is armed (none at idle with a kernel trigger).
  bool hasPendingTimer() const { return m_usageTimerArmed || m_stallTimerArmed; }
  bool hasPressureStallTrigger() const { return m_stallTrigger != nullptr; }

  void startMonitoring();
  void stopMonitoring();

  void handleSystemEvents(const QSet<SystemEvent>& events);
  void pollMemoryUsage();
  // Re-reads the workload and re-arms the polling timer ("WorkloadStateChanged", a recording
  // starting or ending, the camera window shown or hidden).
  void schedulePolling();

  static SystemMemoryPressure levelForPercentage(double percentage);

 signals:
  void pressureChanged(SystemMemoryPressure pressure);

 private:
  void readPressureStall();
  void pressureStallReported();
  void scheduleStallRead(int delayMs);
  void announce();
  void respond();

  ProcessMemorySources m_sources;
  NotificationCenter& m_center;
  Scheduler& m_scheduler;
  FrameRateThrottle m_throttle;
  std::function<MemoryOptimizationManager&()> m_optimizer;

  SystemMemoryPressure m_currentPressure = SystemMemoryPressure::normal;
  double m_memoryUsagePercentage = 0;
  bool m_monitoring = false;
  quint64 m_timerGeneration = 0;
  quint64 m_stallGeneration = 0;
  int m_pollingIntervalMs = 0;
  QList<quint64> m_workloadObservers;
  std::optional<SystemMemoryPressure> m_lastStallLevel;
  std::unique_ptr<QObject> m_stallTrigger;
  qint64 m_stallSettlesAtMs = 0;  // scheduler time after which a normal level ends the reads
  bool m_usageTimerArmed = false;
  bool m_stallTimerArmed = false;
};
