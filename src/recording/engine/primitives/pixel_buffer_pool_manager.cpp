#include "recording/engine/primitives/pixel_buffer_pool_manager.h"

#include "hardware/hardware_detector.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"

#include <QThreadPool>

#include <ctime>
#include <limits>

namespace {

// The status codes the pool reports, as the frame logs name them.
constexpr int kPoolInvalidArgumentStatus = -6661;
constexpr int kPoolAllocationThresholdStatus = -6689;

int64_t poolClockNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

QString sizeText(int width, int height) { return QStringLiteral("%1x%2").arg(width).arg(height); }

struct PoolTier {
  const char* name;
  int maxPoolSize;
  int maxTotalBuffers;
  bool aggressive;
};

PoolTier poolTierFor(int tier) {
  switch (tier) {
    case 1: return {"Balanced", 8, 32, false};
    case 2: return {"Standard", 10, 40, false};
    case 3: return {"Relaxed", 15, 60, false};
    default: return {"Aggressive", 6, 24, true};
  }
}

}  // namespace

size_t qHash(const PixelBufferPoolManager::PoolKey& key, size_t seed) {
  return qHashMulti(seed, key.width, key.height, int(key.pixelFormat));
}

uint32_t pixelFormatCode(PixelBuffer::Format format) {
  return format == PixelBuffer::Format::bgra ? 0x42475241u /* BGRA */ : 0x34323076u /* 420v */;
}

PixelBufferPoolManager& PixelBufferPoolManager::shared() {
  static PixelBufferPoolManager* manager = new PixelBufferPoolManager(
      int(AppleSiliconDetector::shared().optimizationTier()), NotificationCenter::defaultCenter(), Scheduler::main());
  return *manager;
}

PixelBufferPoolManager::PixelBufferPoolManager(int tier, NotificationCenter& center, Scheduler& scheduler,
                                               Executor executor, Clock clock)
    : m_center(center),
      m_scheduler(scheduler),
      m_executor(executor ? std::move(executor)
                          : Executor([](std::function<void()> task) { QThreadPool::globalInstance()->start(std::move(task)); })),
      m_clock(clock ? std::move(clock) : Clock(&poolClockNs)),
      m_observers(std::make_unique<NotificationObserverSet>(center)) {
  const PoolTier chosen = poolTierFor(tier);
  m_maxPoolSize = chosen.maxPoolSize;
  m_maxTotalBuffers = chosen.maxTotalBuffers;
  m_shouldUseAggressiveCleanup = chosen.aggressive;
  qlog(QStringLiteral("📦 PixelBufferPool SMART: %1 tier (pool: %2, total: %3, dynamic: ON)")
           .arg(QLatin1String(chosen.name))
           .arg(m_maxPoolSize)
           .arg(m_maxTotalBuffers));
  std::weak_ptr<bool> alive = m_alive;
  m_observers->add(QStringLiteral("MemoryWarning"), [this, alive](const Notification&) {
    if (alive.lock()) handleMemoryWarning();
  });
  scheduleCleanup();
}

PixelBufferPoolManager::~PixelBufferPoolManager() { *m_alive = false; }

void PixelBufferPoolManager::scheduleCleanup() {
  std::weak_ptr<bool> alive = m_alive;
  m_scheduler.after(kCleanupIntervalMs, [this, alive] {
    const auto flag = alive.lock();
    if (!flag || !*flag) return;
    performBackgroundCleanup();
    scheduleCleanup();
  });
}

std::shared_ptr<PixelBufferPool> PixelBufferPoolManager::createPool(int width, int height,
                                                                    PixelBuffer::Format format) const {
  if (width <= 0 || height <= 0 || qint64(width) * qint64(height) > qint64(16384) * 16384) {
    qlog(QStringLiteral("❌ PixelBufferPool: Failed to create pool (status: %1)").arg(kPoolInvalidArgumentStatus));
    return nullptr;
  }
  return std::make_shared<PixelBufferPool>(width, height, format, m_maxPoolSize);
}

std::shared_ptr<PixelBufferPool> PixelBufferPoolManager::pool(int width, int height, PixelBuffer::Format format) {
  const PoolKey key{width, height, format};
  std::lock_guard lock(m_poolLock);
  const int64_t now = m_clock();
  auto found = m_pools.find(key);
  if (found != m_pools.end()) {
    found->accessCount += 1;
    found->lastAccessTime = now;
    m_bufferAccessTimestamps.insert(key, now);
    return found->pool;
  }
  if (m_totalBuffersAllocated >= m_maxTotalBuffers) evictLeastRecentlyUsedPool(now);
  std::shared_ptr<PixelBufferPool> created = createPool(width, height, format);
  if (!created) {
    qlog(QStringLiteral("❌ PixelBufferPool: Failed to create pool for ") + sizeText(width, height));
    return nullptr;
  }
  m_pools.insert(key, PoolInfo{created, 1, now, false});
  m_bufferAccessTimestamps.insert(key, now);
  m_totalBuffersAllocated += m_maxPoolSize;
  qlog(QStringLiteral("📦 PixelBufferPool ENHANCED: Created pool %1 (total buffers: %2/%3)")
           .arg(sizeText(width, height))
           .arg(m_totalBuffersAllocated)
           .arg(m_maxTotalBuffers));
  std::weak_ptr<bool> alive = m_alive;
  m_executor([this, alive, key] {
    const auto flag = alive.lock();
    if (flag && *flag) preWarmPool(key);
  });
  return created;
}

PixelBuffer PixelBufferPoolManager::makePixelBuffer(int width, int height, PixelBuffer::Format format) {
  std::shared_ptr<PixelBufferPool> source = pool(width, height, format);
  if (!source) return {};
  PixelBuffer buffer = source->create();
  if (!buffer.isNull()) return buffer;
  qlog(QStringLiteral("⚠️ PixelBufferPool: Failed to create buffer from pool (status: %1)").arg(kPoolAllocationThresholdStatus));
  if (!m_shouldUseAggressiveCleanup) return {};
  flushPool(width, height, format);
  return source->create();
}

void PixelBufferPoolManager::evictLeastRecentlyUsedPool(int64_t now) {
  if (m_pools.isEmpty()) return;
  std::optional<PoolKey> candidate;
  int64_t earliest = now;
  for (auto it = m_pools.cbegin(); it != m_pools.cend(); ++it) {
    if (it->lastAccessTime < earliest) {
      earliest = it->lastAccessTime;
      candidate = it.key();
    }
  }
  if (!candidate) return;
  m_pools.take(*candidate).pool->flush();
  m_bufferAccessTimestamps.remove(*candidate);
  m_totalBuffersAllocated -= m_maxPoolSize;
  qlog(QStringLiteral("🗑️ PixelBufferPool: Evicted LRU pool %1 (idle: %2s)")
           .arg(sizeText(candidate->width, candidate->height))
           .arg((now - earliest) / 1'000'000'000));
}

void PixelBufferPoolManager::performBackgroundCleanup() {
  std::lock_guard lock(m_poolLock);
  const int64_t now = m_clock();
  QList<PoolKey> idle;
  for (auto it = m_pools.cbegin(); it != m_pools.cend(); ++it)
    if (now - it->lastAccessTime > kIdleLimitNs) idle << it.key();
  for (const PoolKey& key : idle) {
    if (!m_pools.contains(key)) continue;
    m_pools.take(key).pool->flush();
    m_bufferAccessTimestamps.remove(key);
    m_totalBuffersAllocated -= m_maxPoolSize;
    qlog(QStringLiteral("🧹 PixelBufferPool: Background cleanup removed idle pool ") + sizeText(key.width, key.height));
  }
}

void PixelBufferPoolManager::preWarmPool(const PoolKey& key) {
  std::shared_ptr<PixelBufferPool> target;
  {
    std::lock_guard lock(m_poolLock);
    auto found = m_pools.constFind(key);
    if (found == m_pools.constEnd() || found->isPrimed) return;
    target = found->pool;
  }
  qlog(QStringLiteral("🔥 PixelBufferPool: Pre-warming pool %1...").arg(sizeText(key.width, key.height)));
  {
    // Three at once, so that the pool really holds three afterwards.
    std::vector<PixelBuffer> held;
    for (int i = 0; i < 3; ++i) {
      PixelBuffer buffer = target->create();
      if (!buffer.isNull()) held.push_back(buffer);
    }
  }
  {
    std::lock_guard lock(m_poolLock);
    auto found = m_pools.find(key);
    if (found != m_pools.end()) found->isPrimed = true;
  }
  qlog(QStringLiteral("✅ PixelBufferPool: Pool %1 pre-warmed successfully").arg(sizeText(key.width, key.height)));
}

void PixelBufferPoolManager::flushPool(int width, int height, PixelBuffer::Format format) {
  std::lock_guard lock(m_poolLock);
  auto found = m_pools.find(PoolKey{width, height, format});
  if (found == m_pools.end()) return;
  found->pool->flush();
  qlog(QStringLiteral("🧹 PixelBufferPool: Flushed pool for ") + sizeText(width, height));
}

void PixelBufferPoolManager::flushAllPools() {
  std::lock_guard lock(m_poolLock);
  for (PoolInfo& info : m_pools) info.pool->flush();
  qlog(QStringLiteral("🧹 PixelBufferPool: Flushed all pools (%1 total)").arg(m_pools.size()));
}

void PixelBufferPoolManager::releaseAllPools() {
  std::lock_guard lock(m_poolLock);
  for (PoolInfo& info : m_pools) info.pool->flush();
  m_pools.clear();
  m_bufferAccessTimestamps.clear();
  m_totalBuffersAllocated = 0;
  qlog(QStringLiteral("🗑️ PixelBufferPool: Released all pools"));
}

void PixelBufferPoolManager::handleMemoryWarning() {
  qlog(QStringLiteral("⚠️ PixelBufferPool: Received memory warning"));
  if (m_shouldUseAggressiveCleanup) releaseAllPools();
  else flushAllPools();
}

int PixelBufferPoolManager::totalBuffersAllocated() const {
  std::lock_guard lock(m_poolLock);
  return m_totalBuffersAllocated;
}

int PixelBufferPoolManager::cachedPoolCount() const {
  std::lock_guard lock(m_poolLock);
  return int(m_pools.size());
}

bool PixelBufferPoolManager::isCached(int width, int height, PixelBuffer::Format format) const {
  std::lock_guard lock(m_poolLock);
  return m_pools.contains(PoolKey{width, height, format});
}

bool PixelBufferPoolManager::isPrimed(int width, int height, PixelBuffer::Format format) const {
  std::lock_guard lock(m_poolLock);
  auto found = m_pools.constFind(PoolKey{width, height, format});
  return found != m_pools.constEnd() && found->isPrimed;
}
