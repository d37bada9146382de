#include "recording/engine/primitives/multi_display_coordinator.h"

#include "hardware/hardware_detector.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"

#include <algorithm>

namespace {
constexpr int kResumeGameModeExitDelayMs = 2000;
}  // namespace

MultiDisplayCoordinator& MultiDisplayCoordinator::shared() {
  static MultiDisplayCoordinator* coordinator = new MultiDisplayCoordinator(
      AppleSiliconDetector::shared().totalMemoryGB(), NotificationCenter::defaultCenter(), Scheduler::main());
  return *coordinator;
}

MultiDisplayCoordinator::MultiDisplayCoordinator(double totalMemoryGB, NotificationCenter& center, Scheduler& scheduler)
    : m_memoryMB(int(totalMemoryGB * 1024.0)),
      m_scheduler(scheduler),
      m_observers(std::make_unique<NotificationObserverSet>(center)) {
  setupSharedResourcePool();
  observeGameModeNotifications();
  qlog(QStringLiteral("🎯 MultiDisplayCoordinator: Initialized"));
}

MultiDisplayCoordinator::~MultiDisplayCoordinator() { *m_alive = false; }

int MultiDisplayCoordinator::claimMB(int width, int height) {
  const qint64 bytes = qint64(std::max(0, width)) * qint64(std::max(0, height)) * 4;
  return int(bytes / (1024 * 1024)) * 10;
}

void MultiDisplayCoordinator::setupSharedResourcePool() {
  m_normalBufferAllocation = m_memoryMB / 10;
  SharedResourcePool pool{m_memoryMB / 10, 0, m_memoryMB / 20};
  m_sharedResourcePool = pool;
  qlog(QStringLiteral("🎯 SharedResourcePool: %1MB total, %2MB reserved for primary")
           .arg(pool.totalAvailableBuffers)
           .arg(pool.reservedForPrimaryDisplay));
}

void MultiDisplayCoordinator::observeGameModeNotifications() {
  // Delivered on the main thread whoever posts them.
  std::weak_ptr<bool> alive = m_alive;
  auto onMain = [this, alive](std::function<void()> work) {
    m_scheduler.async([alive, work] {
      if (alive.lock() && *alive.lock()) work();
    });
  };
  m_observers->add(QStringLiteral("GameModeActivated"), [onMain, this](const Notification&) { onMain([this] { enterGameMode(); }); });
  m_observers->add(QStringLiteral("GameModeDeactivated"), [onMain, this](const Notification&) { onMain([this] { exitGameMode(); }); });
  m_observers->add(QStringLiteral("ResumeExclusionScanning"), [onMain, this, alive](const Notification&) {
    onMain([this, alive] {
      if (!m_isGameModeActive) return;
      m_scheduler.after(kResumeGameModeExitDelayMs, [this, alive] {
        if (alive.lock() && *alive.lock()) exitGameMode();
      });
    });
  });
}

bool MultiDisplayCoordinator::registerDisplay(const QString& displayID, int width, int height, bool primary) {
  std::lock_guard lock(m_displayLock);
  if (!m_sharedResourcePool) return false;
  SharedResourcePool& pool = *m_sharedResourcePool;
  const int need = claimMB(width, height);
  const QDateTime now = m_scheduler.now();
  if (primary) {
    m_activeDisplayRecordings.insert(displayID, {displayID, width, height, 0, need, now});
    pool.allocatedBuffers += need;
    qlog(QStringLiteral("🖥️ Primary display registered: %1 (%2x%3, %4MB)").arg(displayID).arg(width).arg(height).arg(need));
    return true;
  }
  const int available = pool.totalAvailableBuffers - pool.allocatedBuffers;
  if (available >= need) {
    const int priority = int(m_activeDisplayRecordings.size()) + 1;
    m_activeDisplayRecordings.insert(displayID, {displayID, width, height, priority, need, now});
    pool.allocatedBuffers += need;
    qlog(QStringLiteral("🖥️ Secondary display registered: %1 (%2x%3, %4MB, priority: %5)")
             .arg(displayID)
             .arg(width)
             .arg(height)
             .arg(need)
             .arg(priority));
    return true;
  }
  if (!reallocateLocked(need)) {
    qlog(QStringLiteral("⚠️ Insufficient resources for display: %1 (need %2MB, available %3MB)")
             .arg(displayID)
             .arg(need)
             .arg(available));
    return false;
  }
  const int priority = int(m_activeDisplayRecordings.size()) + 1;
  m_activeDisplayRecordings.insert(displayID, {displayID, width, height, priority, need, now});
  m_sharedResourcePool->allocatedBuffers += need;
  qlog(QStringLiteral("🖥️ Display registered after reallocation: ") + displayID);
  return true;
}

void MultiDisplayCoordinator::unregisterDisplay(const QString& displayID) {
  std::lock_guard lock(m_displayLock);
  releaseLocked(displayID);
}

void MultiDisplayCoordinator::releaseLocked(const QString& displayID) {
  if (!m_sharedResourcePool || !m_activeDisplayRecordings.contains(displayID)) return;
  const int claim = m_activeDisplayRecordings.take(displayID).allocatedBuffers;
  // Game mode may have lowered the count below the claims still registered: never below zero.
  m_sharedResourcePool->allocatedBuffers = std::max(0, m_sharedResourcePool->allocatedBuffers - claim);
  qlog(QStringLiteral("🖥️ Display unregistered: %1 (freed %2MB)").arg(displayID).arg(claim));
}

bool MultiDisplayCoordinator::reallocateResources(int neededMB) {
  std::lock_guard lock(m_displayLock);
  return reallocateLocked(neededMB);
}

bool MultiDisplayCoordinator::reallocateLocked(int neededMB) {
  QList<DisplayRecordingInfo> entries = m_activeDisplayRecordings.values();
  std::stable_sort(entries.begin(), entries.end(),
                   [](const DisplayRecordingInfo& a, const DisplayRecordingInfo& b) { return a.priority > b.priority; });
  for (const DisplayRecordingInfo& entry : entries) {
    if (entry.priority <= 0 || entry.allocatedBuffers < neededMB) continue;
    qlog(QStringLiteral("🔄 Reallocating %1MB from display %2 (priority %3)").arg(neededMB).arg(entry.displayID).arg(entry.priority));
    releaseLocked(entry.displayID);
    return true;
  }
  return false;
}

void MultiDisplayCoordinator::enterGameMode() {
  if (m_isGameModeActive) return;
  std::lock_guard lock(m_displayLock);
  if (!m_sharedResourcePool) return;
  m_isGameModeActive = true;
  const int cap = m_memoryMB / 20;
  if (m_sharedResourcePool->allocatedBuffers > cap) {
    qlog(QStringLiteral("🎮 GameMode: Reducing buffer allocation from %1MB to %2MB")
             .arg(m_sharedResourcePool->allocatedBuffers)
             .arg(cap));
    m_sharedResourcePool->allocatedBuffers = cap;
  }
  m_sharedResourcePool->totalAvailableBuffers = cap;
  m_sharedResourcePool->reservedForPrimaryDisplay = m_memoryMB / 40;
  qlog(QStringLiteral("🎮 GameMode: Entered - reduced allocation to %1MB (5% of RAM)").arg(cap));
}

void MultiDisplayCoordinator::exitGameMode() {
  if (!m_isGameModeActive) return;
  std::lock_guard lock(m_displayLock);
  if (!m_sharedResourcePool) return;
  m_sharedResourcePool->totalAvailableBuffers = m_normalBufferAllocation;
  m_sharedResourcePool->reservedForPrimaryDisplay = m_normalBufferAllocation / 2;
  m_isGameModeActive = false;
  qlog(QStringLiteral("🎮 GameMode: Exited - restored allocation to %1MB (10% of RAM)").arg(m_normalBufferAllocation));
}

bool MultiDisplayCoordinator::isGameModeActive() const { return m_isGameModeActive; }

std::optional<MultiDisplayCoordinator::SharedResourcePool> MultiDisplayCoordinator::sharedResourcePool() const {
  std::lock_guard lock(m_displayLock);
  return m_sharedResourcePool;
}

QHash<QString, MultiDisplayCoordinator::DisplayRecordingInfo> MultiDisplayCoordinator::activeDisplayRecordings() const {
  std::lock_guard lock(m_displayLock);
  return m_activeDisplayRecordings;
}
