#include "hardware/memory_pressure_monitor.h"

#include "hardware/adaptive_camera_frame_rate_controller.h"
#include "hardware/hardware_detector.h"
#include "hardware/memory_optimization_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"

#include <QPointer>

FrameRateThrottle FrameRateThrottle::adaptiveController() {
  return {[](double f) { AdaptiveFrameRateController::shared().beginGradualReduction(f); },
          [](double f) { AdaptiveFrameRateController::shared().reduceFrameRate(f); },
          [] { AdaptiveFrameRateController::shared().beginGradualRestoration(); }};
}

MemoryPressureMonitor::MemoryPressureMonitor(ProcessMemorySources sources, NotificationCenter& center,
                                             Scheduler& scheduler, AppleSiliconDetector& detector,
                                             FrameRateThrottle throttle,
                                             std::function<MemoryOptimizationManager&()> optimizer, QObject* parent)
    : QObject(parent),
      m_sources(std::move(sources)),
      m_center(center),
      m_scheduler(scheduler),
      m_throttle(std::move(throttle)),
      m_optimizer(std::move(optimizer)) {
  qlog(QStringLiteral("📡 MemoryPressureMonitor: Initializing for ") +
       appleSiliconGenerationName(detector.generation()));
}

MemoryPressureMonitor& MemoryPressureMonitor::shared() {
  static auto* monitor = new MemoryPressureMonitor(
      ProcessMemorySources::fromSystem(), NotificationCenter::defaultCenter(), Scheduler::main(),
      AppleSiliconDetector::shared(), FrameRateThrottle::adaptiveController(),
      []() -> MemoryOptimizationManager& { return MemoryOptimizationManager::shared(); });
  return *monitor;
}

SystemMemoryPressure MemoryPressureMonitor::levelForPercentage(double percentage) {
  if (percentage >= 95) return SystemMemoryPressure::emergency;
  if (percentage >= 85) return SystemMemoryPressure::critical;
  if (percentage >= 70) return SystemMemoryPressure::warning;
  return SystemMemoryPressure::normal;
}

void MemoryPressureMonitor::startMonitoring() {
  if (m_monitoring) {
    qlog(QStringLiteral("⚠️ MemoryPressureMonitor: Already monitoring"));
    return;
  }
  qlog(QStringLiteral("📡 MemoryPressureMonitor: Starting system memory pressure monitoring"));
  m_monitoring = true;
  // The kernel's pressure file stands in for the system's pressure events: only changes of the
  // level it shows count as events, so the level at start is a baseline, not an event.
  m_lastStallLevel.reset();
  std::optional<QByteArray> baseline;
  if (m_sources.pressureStallText) baseline = m_sources.pressureStallText();
  if (baseline) m_lastStallLevel = ProcessMemory::levelFromPressureStall(*baseline);
  ++m_stallGeneration;
  m_stallTimerArmed = false;
  QPointer<MemoryPressureMonitor> self(this);
  m_stallTrigger.reset();
  if (baseline && m_sources.watchPressureStall)
    m_stallTrigger = m_sources.watchPressureStall([self] {
      if (self) self->pressureStallReported();
    });
  if (m_stallTrigger) {
    qlog(QStringLiteral("📡 MemoryPressureMonitor: Kernel pressure trigger armed"));
  } else if (baseline) {
    // No trigger (an older kernel, a refused write): the file is read now and then instead.
    qlog(QStringLiteral("📡 MemoryPressureMonitor: No kernel pressure trigger; reading the pressure file every %1 s")
             .arg(kPressureStallFallbackPollMs / 1000));
    scheduleStallRead(kPressureStallFallbackPollMs);
  }

  schedulePolling();
  m_workloadObservers << m_center.addObserver(
      QStringLiteral("WorkloadStateChanged"),
      [self](const Notification&) {
        if (self) self->schedulePolling();
      },
      nullptr, this);
  // What the workload is read from changed: looked at on the next turn, once every observer of the
  // change has updated the state.
  for (const char* name : {"RecordingStateChanged", "CameraCoreWindowShown", "CameraCoreWindowHidden"}) {
    m_workloadObservers << m_center.addObserver(
        QString::fromLatin1(name),
        [self](const Notification&) {
          if (!self) return;
          self->m_scheduler.async([self] {
            if (self && self->m_monitoring) self->schedulePolling();
          });
        },
        nullptr, this);
  }
  pollMemoryUsage();
  qlog(QStringLiteral("✅ MemoryPressureMonitor: Monitoring active"));
}

void MemoryPressureMonitor::stopMonitoring() {
  m_monitoring = false;
  ++m_stallGeneration;
  ++m_timerGeneration;
  m_stallTrigger.reset();
  m_usageTimerArmed = false;
  m_stallTimerArmed = false;
  m_pollingIntervalMs = 0;
  for (quint64 observer : std::as_const(m_workloadObservers)) m_center.removeObserver(observer);
  m_workloadObservers.clear();
  qlog(QStringLiteral("🛑 MemoryPressureMonitor: Monitoring stopped"));
}

void MemoryPressureMonitor::pressureStallReported() {
  if (!m_monitoring) return;
  m_stallSettlesAtMs = m_scheduler.monotonicMs() + kPressureStallSettleMs;
  readPressureStall();
  if (!m_stallTimerArmed) scheduleStallRead(kPressureStallPollMs);
}

// One pending read of the pressure file at a time: after a trigger, every kPressureStallPollMs
// until the pressure has settled; without a trigger, every kPressureStallFallbackPollMs.
void MemoryPressureMonitor::scheduleStallRead(int delayMs) {
  const quint64 generation = ++m_stallGeneration;
  m_stallTimerArmed = true;
  QPointer<MemoryPressureMonitor> self(this);
  m_scheduler.after(delayMs, [self, generation] {
    if (!self || !self->m_monitoring || self->m_stallGeneration != generation) return;
    self->m_stallTimerArmed = false;
    self->readPressureStall();
    if (!self || !self->m_monitoring) return;
    if (!self->m_stallTrigger) {
      self->scheduleStallRead(kPressureStallFallbackPollMs);
      return;
    }
    const bool settled = self->m_lastStallLevel.value_or(SystemMemoryPressure::normal) == SystemMemoryPressure::normal &&
                         self->m_scheduler.monotonicMs() >= self->m_stallSettlesAtMs;
    if (!settled) self->scheduleStallRead(kPressureStallPollMs);
  }, this);
}

void MemoryPressureMonitor::readPressureStall() {
  if (!m_sources.pressureStallText) return;
  const auto text = m_sources.pressureStallText();
  if (!text) return;  // no pressure file: this input never changes the level
  const auto level = ProcessMemory::levelFromPressureStall(*text);
  if (!level || level == m_lastStallLevel) return;
  m_lastStallLevel = level;
  switch (*level) {
    case SystemMemoryPressure::warning: handleSystemEvents({SystemEvent::warning}); break;
    case SystemMemoryPressure::critical: handleSystemEvents({SystemEvent::critical}); break;
    default: handleSystemEvents({SystemEvent::normal}); break;
  }
}

void MemoryPressureMonitor::handleSystemEvents(const QSet<SystemEvent>& events) {
  const SystemMemoryPressure old = m_currentPressure;
  if (events.contains(SystemEvent::warning)) {
    m_currentPressure = SystemMemoryPressure::warning;
    qlog(QStringLiteral("⚠️ SYSTEM MEMORY WARNING: Pressure level increased"));
  } else if (events.contains(SystemEvent::critical)) {
    m_currentPressure = SystemMemoryPressure::critical;
    qlog(QStringLiteral("🔴 SYSTEM MEMORY CRITICAL: Pressure level high"));
  } else if (events.contains(SystemEvent::normal)) {
    m_currentPressure = SystemMemoryPressure::normal;
    qlog(QStringLiteral("✅ SYSTEM MEMORY NORMAL: Pressure level returned to normal"));
  } else {
    return;
  }
  if (m_currentPressure == old) return;
  emit pressureChanged(m_currentPressure);
  announce();
  respond();
}

void MemoryPressureMonitor::schedulePolling() {
  const quint64 generation = ++m_timerGeneration;
  const WorkloadState workload = m_sources.workload ? m_sources.workload() : WorkloadState::light;
  switch (workload) {
    case WorkloadState::idle: m_pollingIntervalMs = 20000; break;
    case WorkloadState::light: m_pollingIntervalMs = 10000; break;
    case WorkloadState::heavy: m_pollingIntervalMs = 5000; break;
    case WorkloadState::backgrounded: m_pollingIntervalMs = 40000; break;
  }
  // Idle or in the background this process's share does not grow, and its ticks would read
  // nothing: no timer wakes the application then. A workload change re-arms it.
  m_usageTimerArmed = workload == WorkloadState::light || workload == WorkloadState::heavy;
  if (!m_usageTimerArmed) return;
  QPointer<MemoryPressureMonitor> self(this);
  auto tick = std::make_shared<std::function<void()>>();
  const int interval = m_pollingIntervalMs;
  *tick = [self, generation, tick, interval] {
    if (!self || self->m_timerGeneration != generation) return;
    const WorkloadState now = self->m_sources.workload ? self->m_sources.workload() : WorkloadState::light;
    if (now == WorkloadState::light || now == WorkloadState::heavy) {
      self->pollMemoryUsage();
      // Without a kernel trigger the pressure file is read on the same wake-up.
      if (self && !self->m_stallTrigger) self->readPressureStall();
    }
    if (self && self->m_timerGeneration == generation) self->m_scheduler.after(interval, *tick, self);
  };
  m_scheduler.after(interval, *tick, this);
}

void MemoryPressureMonitor::pollMemoryUsage() {
  const auto resident = m_sources.residentSize ? m_sources.residentSize() : std::nullopt;
  const quint64 physical = m_sources.physicalMemory ? m_sources.physicalMemory() : 0;
  if (!resident || physical == 0) return;
  m_memoryUsagePercentage = double(*resident) / double(physical) * 100.0;
  const SystemMemoryPressure level = levelForPercentage(m_memoryUsagePercentage);
  if (level == m_currentPressure) return;
  const SystemMemoryPressure old = m_currentPressure;
  m_currentPressure = level;
  qlog(QStringLiteral("📊 Memory pressure changed: %1 → %2 (%3%)")
           .arg(systemMemoryPressureTitle(old), systemMemoryPressureTitle(level))
           .arg(m_memoryUsagePercentage, 0, 'f', 1));
  emit pressureChanged(m_currentPressure);
  announce();
  respond();
}

void MemoryPressureMonitor::announce() {
  QPointer<MemoryPressureMonitor> self(this);
  m_scheduler.async([self] {
    if (!self) return;
    // The values as they are when the announcement goes out, after any later change.
    QVariantMap info;
    info.insert(QStringLiteral("pressure"), QVariant::fromValue(self->m_currentPressure));
    info.insert(QStringLiteral("percentage"), self->m_memoryUsagePercentage);
    self->m_center.post(QStringLiteral("MemoryPressureDidChange"), QVariant::fromValue<QObject*>(self.data()), info);
  });
}

void MemoryPressureMonitor::respond() {
  switch (m_currentPressure) {
    case SystemMemoryPressure::warning:
      qlog(QStringLiteral("⚠️ Applying light optimizations (Warning level, gradually)"));
      if (m_throttle.beginGradualReduction) m_throttle.beginGradualReduction(0.25);
      if (m_optimizer) m_optimizer().respondToPressure(SystemMemoryPressure::warning);
      break;
    case SystemMemoryPressure::critical:
      qlog(QStringLiteral("🔴 Applying medium optimizations (Critical level, gradually)"));
      if (m_throttle.beginGradualReduction) m_throttle.beginGradualReduction(0.5);
      if (m_optimizer) m_optimizer().respondToPressure(SystemMemoryPressure::critical);
      break;
    case SystemMemoryPressure::emergency:
      qlog(QStringLiteral("🚨 Applying emergency optimizations (Emergency level, INSTANT)"));
      if (m_throttle.reduceFrameRate) m_throttle.reduceFrameRate(0.75);
      if (m_optimizer) m_optimizer().respondToPressure(SystemMemoryPressure::emergency);
      qlog(QStringLiteral("🚨 EMERGENCY: Memory at %1% - recording may be affected")
               .arg(m_memoryUsagePercentage, 0, 'f', 1));
      break;
    case SystemMemoryPressure::normal:
      qlog(QStringLiteral("✅ Restoring normal quality settings (gradually)"));
      if (m_throttle.beginGradualRestoration) m_throttle.beginGradualRestoration();
      break;
  }
}
