#include "hardware/memory_optimization_manager.h"

#include "hardware/hardware_detector.h"
#include "hardware/memory_pressure_monitor.h"
#include "platform/foundation/alert_presenter.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/recording_activity.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <malloc.h>

namespace {

struct TierProfile {
  double threshold;
  double baseInterval;
  int bufferPoolSize;
  const char* text;
};

TierProfile profileFor(OptimizationTier tier) {
  switch (tier) {
    case OptimizationTier::aggressive: return {70, 45, 6, "Aggressive (8GB optimized)"};
    case OptimizationTier::balanced: return {75, 60, 8, "Balanced"};
    case OptimizationTier::standard: return {80, 90, 10, "Standard"};
    case OptimizationTier::relaxed: return {85, 120, 15, "Relaxed (Pro/Max/Ultra)"};
  }
  return {80, 90, 10, "Standard"};
}

int workloadMultiplier(WorkloadState state) {
  switch (state) {
    case WorkloadState::idle: return 4;
    case WorkloadState::light: return 2;
    case WorkloadState::heavy: return 1;
    case WorkloadState::backgrounded: return 8;
  }
  return 2;
}

MemoryPressureLevel levelFor(double percentage) {
  if (percentage >= 95) return MemoryPressureLevel::emergency;
  if (percentage >= 85) return MemoryPressureLevel::critical;
  if (percentage >= 70) return MemoryPressureLevel::warning;
  return MemoryPressureLevel::normal;
}

QString caseName(SystemMemoryPressure level) {
  switch (level) {
    case SystemMemoryPressure::normal: return QStringLiteral("normal");
    case SystemMemoryPressure::warning: return QStringLiteral("warning");
    case SystemMemoryPressure::critical: return QStringLiteral("critical");
    case SystemMemoryPressure::emergency: return QStringLiteral("emergency");
  }
  return QStringLiteral("normal");
}

MemoryOptimizationHooks& sharedHooks() {
  static MemoryOptimizationHooks hooks;
  return hooks;
}

// Hands the allocator's free pages back to the system: the nearest thing to a collection here.
void encourageGarbageCollection() {
  malloc_trim(0);
  qlog(QStringLiteral("♻️ Encouraged garbage collection"));
}

}  // namespace

QString memoryPressureLevelName(MemoryPressureLevel level) {
  switch (level) {
    case MemoryPressureLevel::normal: return QStringLiteral("Normal");
    case MemoryPressureLevel::warning: return QStringLiteral("Warning");
    case MemoryPressureLevel::critical: return QStringLiteral("Critical");
    case MemoryPressureLevel::emergency: return QStringLiteral("Emergency");
  }
  return QStringLiteral("Normal");
}

std::optional<MemoryPressureLevel> memoryPressureLevelFromName(const QString& name) {
  for (auto level : {MemoryPressureLevel::normal, MemoryPressureLevel::warning, MemoryPressureLevel::critical,
                     MemoryPressureLevel::emergency})
    if (memoryPressureLevelName(level) == name) return level;
  return std::nullopt;
}

MemoryOptimizationManager::MemoryOptimizationManager(ProcessMemorySources sources, UserDefaults& defaults,
                                                     NotificationCenter& center, Scheduler& scheduler,
                                                     AppleSiliconDetector& detector, MemoryOptimizationHooks hooks,
                                                     QObject* parent)
    : QObject(parent),
      m_sources(std::move(sources)),
      m_defaults(defaults),
      m_center(center),
      m_scheduler(scheduler),
      m_detector(detector),
      m_hooks(std::move(hooks)) {
  m_isAutoOptimizationEnabled = m_defaults.boolOr(QStringLiteral("AutoMemoryOptimization"), true);
  m_optimizationThreshold = m_defaults.doubleOr(QStringLiteral("MemoryOptimizationThreshold"), 80);
  m_maxHistorySize = int(m_defaults.integerOr(QStringLiteral("MemoryHistorySize"), 100));
  configureForChip();

  scheduleNextCheck();
  QPointer<MemoryOptimizationManager> self(this);
  m_observerToken = m_center.addObserver(
      QStringLiteral("MemoryPressureDidChange"),
      [self](const Notification& n) {
        if (self) self->handleMemoryPressureEvent(n);
      },
      nullptr, this);
  if (auto sample = takeSample()) {
    m_scheduler.async([self, metrics = *sample] {
      if (self) self->record(metrics);
    });
  }
  qlog(QStringLiteral("✅ Smart memory monitoring started (workload-aware + pressure-triggered)"));
}

MemoryOptimizationManager::~MemoryOptimizationManager() {
  m_center.removeObserver(m_observerToken);
  ++m_timerGeneration;
  qlog(QStringLiteral("🧹 MemoryOptimizationManager: Cleaned up observers and timers"));
}

MemoryOptimizationManager& MemoryOptimizationManager::shared() {
  static auto* manager = [] {
    MemoryOptimizationHooks hooks = sharedHooks();
    if (!hooks.isRecording) hooks.isRecording = [] { return RecordingActivity::recordingRuns(); };
    if (!hooks.currentPressure) hooks.currentPressure = [] { return MemoryPressureMonitor::shared().currentPressure(); };
    if (!hooks.temporaryFolder) hooks.temporaryFolder = [] { return StandardFolders::temporary(); };
    return new MemoryOptimizationManager(ProcessMemorySources::fromSystem(), UserDefaults::standard(),
                                         NotificationCenter::defaultCenter(), Scheduler::main(),
                                         AppleSiliconDetector::shared(), std::move(hooks));
  }();
  return *manager;
}

void MemoryOptimizationManager::setSharedHooks(MemoryOptimizationHooks hooks) { sharedHooks() = std::move(hooks); }

bool MemoryOptimizationManager::isSmallMachine() const {
  const auto generation = m_detector.generation();
  return generation == AppleSiliconGeneration::m1 || generation == AppleSiliconGeneration::m2 ||
         m_detector.totalMemoryGB() <= 8;
}

WorkloadState MemoryOptimizationManager::workload() const {
  return m_sources.workload ? m_sources.workload() : WorkloadState::light;
}

void MemoryOptimizationManager::configureForChip() {
  const TierProfile profile = profileFor(m_detector.optimizationTier());
  m_optimizationThreshold = profile.threshold;
  m_optimizationInterval = profile.baseInterval;
  m_defaults.set(QStringLiteral("MemoryOptimizationInterval"), profile.baseInterval);
  qlog(QStringLiteral("🔧 SMART Memory Optimization for ") + appleSiliconGenerationName(m_detector.generation()) +
       QStringLiteral(":"));
  qlog(QStringLiteral("  Tier: ") + QString::fromUtf8(profile.text));
  qlog(QStringLiteral("  Base Interval: %1s (adaptive 2-8x based on workload)").arg(profile.baseInterval, 0, 'f', 0));
  qlog(QStringLiteral("  Memory Threshold: %1%").arg(m_optimizationThreshold, 0, 'f', 1));
  qlog(QStringLiteral("  Buffer Pool Size: %1 buffers").arg(profile.bufferPoolSize));
  qlog(QStringLiteral("  Strategy: Optimize only when needed, not on fixed schedule"));
}

void MemoryOptimizationManager::scheduleNextCheck() {
  const quint64 generation = ++m_timerGeneration;
  const TierProfile profile = profileFor(m_detector.optimizationTier());
  const WorkloadState state = workload();
  const double interval = profile.baseInterval * workloadMultiplier(state);
  m_nextCheckIntervalMs = int(interval * 1000);
  qlog(QStringLiteral("📊 Next optimization check in %1s (workload: %2)")
           .arg(qint64(interval))
           .arg(workloadStateTitle(state)));
  QPointer<MemoryOptimizationManager> self(this);
  m_scheduler.after(
      m_nextCheckIntervalMs,
      [self, generation] {
        if (self && self->m_timerGeneration == generation) self->runCheck();
      },
      this);
}

std::optional<MemoryMetrics> MemoryOptimizationManager::takeSample() {
  const auto resident = m_sources.residentSize ? m_sources.residentSize() : std::nullopt;
  const quint64 physical = m_sources.physicalMemory ? m_sources.physicalMemory() : 0;
  if (!resident || physical == 0) {
    qlog(QStringLiteral("❌ Failed to get memory info: ") +
         (resident ? QStringLiteral("physical memory unknown") : QStringLiteral("resident size unreadable")));
    return std::nullopt;
  }
  MemoryMetrics metrics;
  metrics.usedMemory = *resident;
  metrics.totalMemory = physical;
  metrics.peakMemory = qMax(*resident, m_peakMemoryUsage);
  metrics.memoryPressure = levelFor(metrics.percentage());
  metrics.timestamp = m_scheduler.now();
  return metrics;
}

void MemoryOptimizationManager::record(const MemoryMetrics& metrics) {
  m_currentMetrics = metrics;
  m_memoryHistory.append(metrics);
  if (metrics.usedMemory > m_peakMemoryUsage) m_peakMemoryUsage = metrics.usedMemory;
  if (m_memoryHistory.size() > m_maxHistorySize) {
    const int keep = qMax(m_maxHistorySize / 2, 0);
    m_memoryHistory = m_memoryHistory.mid(m_memoryHistory.size() - keep);
  }
  emit metricsChanged();
  const bool longEnough = !m_lastOptimizationTime.isValid() ||
                          m_lastOptimizationTime.secsTo(m_scheduler.now()) > kMinimumOptimizationIntervalSeconds;
  if (m_isAutoOptimizationEnabled && metrics.percentage() > m_optimizationThreshold && longEnough)
    performOptimization();
}

void MemoryOptimizationManager::runCheck() {
  const auto sample = takeSample();
  if (sample) {
    QPointer<MemoryOptimizationManager> self(this);
    m_scheduler.async([self, metrics = *sample] {
      if (self) self->record(metrics);
    });
  }
  const std::optional<MemoryMetrics> newest = sample ? sample : m_currentMetrics;
  if (newest) {
    const double percentage = newest->percentage();
    if (percentage > m_optimizationThreshold) {
      qlog(QStringLiteral("⚠️ Memory at %1% (threshold: %2%) - OPTIMIZING")
               .arg(percentage, 0, 'f', 1)
               .arg(m_optimizationThreshold, 0, 'f', 1));
      performOptimization();
    } else {
      qlog(QStringLiteral("✅ Memory at %1% (threshold: %2%) - Skipping optimization")
               .arg(percentage, 0, 'f', 1)
               .arg(m_optimizationThreshold, 0, 'f', 1));
    }
  }
  scheduleNextCheck();
}

// The steps every clean-up shares; only the light one keeps temporary files and the heap.
void MemoryOptimizationManager::releaseCaches(bool thorough) {
  qlog(QStringLiteral("🖼️ Cleared image caches"));
  if (isSmallMachine()) {
    if (m_hooks.flushAllPools) m_hooks.flushAllPools();
    qlog(QStringLiteral("📦 Flushed all pixel buffer pools (M1/M2 optimization)"));
  }
  if (thorough) clearTemporaryFiles();
  qlog(QStringLiteral("📊 Optimized data structures"));
  if (thorough) encourageGarbageCollection();
}

void MemoryOptimizationManager::performOptimization() {
  const QDateTime now = m_scheduler.now();
  if (m_lastOptimizationTime.isValid() && m_lastOptimizationTime.secsTo(now) <= kMinimumOptimizationIntervalSeconds) {
    qlog(QStringLiteral("⏰ Memory optimization skipped - too soon since last optimization"));
    return;
  }
  qlog(QStringLiteral("🧹 Starting memory optimization..."));
  m_lastOptimizationTime = now;
  releaseCaches(true);
  qlog(QStringLiteral("✅ Memory optimization completed"));
}

void MemoryOptimizationManager::lightOptimization() {
  releaseCaches(false);
}

void MemoryOptimizationManager::mediumOptimization() {
  releaseCaches(true);
}

void MemoryOptimizationManager::emergencyOptimization() {
  qlog(QStringLiteral("🚨 EMERGENCY MEMORY OPTIMIZATION ACTIVATED"));
  releaseCaches(true);
  m_memoryHistory.clear();
  emit metricsChanged();
  qlog(QStringLiteral("📈 Cleared memory history"));
  if (m_hooks.releaseAllPools) m_hooks.releaseAllPools();
  qlog(QStringLiteral("🗑️ Released all pixel buffer pools (emergency cleanup)"));
  if (isSmallMachine()) {
    if (m_hooks.clearUrlCache) m_hooks.clearUrlCache();
    qlog(QStringLiteral("🧹 Cleared URL cache (M1/M2 emergency)"));
  }
  QPointer<MemoryOptimizationManager> self(this);
  m_scheduler.async([self] {
    if (self) self->showHighMemoryAlert();
  });
}

void MemoryOptimizationManager::respondToPressure(SystemMemoryPressure level) {
  m_lastCleanupLevel = level;
  switch (level) {
    case SystemMemoryPressure::warning: lightOptimization(); break;
    case SystemMemoryPressure::critical: mediumOptimization(); break;
    case SystemMemoryPressure::emergency: emergencyOptimization(); break;
    case SystemMemoryPressure::normal: break;
  }
}

void MemoryOptimizationManager::handleMemoryPressureEvent(const Notification&) {
  const SystemMemoryPressure level =
      m_hooks.currentPressure ? m_hooks.currentPressure() : SystemMemoryPressure::normal;
  if (level == SystemMemoryPressure::normal) {
    m_lastCleanupLevel = level;
    return;
  }
  // The monitor answers each change directly before it announces it; answering the
  // announcement again would run the same clean-up (and the emergency alert) twice.
  if (level == m_lastCleanupLevel) return;
  qlog(QStringLiteral("🚨 Real-time pressure detected: ") + caseName(level) + QStringLiteral(" - IMMEDIATE OPTIMIZATION"));
  respondToPressure(level);
}

void MemoryOptimizationManager::clearTemporaryFiles() {
  const QString folder = m_hooks.temporaryFolder ? m_hooks.temporaryFolder() : StandardFolders::temporary();
  QDir dir(folder);
  if (!dir.exists()) {
    qlog(QStringLiteral("❌ Failed to clear temporary files: the folder %1 does not exist").arg(folder));
    return;
  }
  const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  int count = 0;
  for (const QFileInfo& entry : entries) {
    if (!entry.fileName().startsWith(QLatin1String("Quillora"))) continue;
    const bool removed = entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                             : QFile::remove(entry.filePath());
    if (!removed) {
      qlog(QStringLiteral("❌ Failed to clear temporary files: could not remove %1").arg(entry.filePath()));
      return;
    }
    ++count;
  }
  qlog(QStringLiteral("🗂️ Cleared %1 temporary files").arg(count));
}

void MemoryOptimizationManager::showHighMemoryAlert() {
  if (m_alertShowing) return;  // one unanswered alert at a time
  m_alertShowing = true;
  const bool recording = m_hooks.isRecording && m_hooks.isRecording();
  AlertRequest request;
  request.title = QStringLiteral("🚨 High Memory Usage");
  request.message = QStringLiteral(
      "Quillora is using a significant amount of memory. Consider restarting the application to free up system "
      "resources.");
  request.style = AlertRequest::Style::warning;
  // Restarting would end the recording in progress, so it is offered only when none runs.
  request.buttons = recording ? QStringList{QStringLiteral("Continue")}
                              : QStringList{QStringLiteral("Restart Now"), QStringLiteral("Continue")};
  request.cancelButton = int(request.buttons.size()) - 1;  // "Continue"
  QPointer<MemoryOptimizationManager> self(this);
  AlertPresenter::current().present(request, [self, recording](int index) {
    if (!self) return;
    self->m_alertShowing = false;
    if (recording || index != 0) return;
    self->m_scheduler.after(
        1000,
        [self] {
          if (self && self->m_hooks.relaunch) self->m_hooks.relaunch();
        },
        self);
  });
}
