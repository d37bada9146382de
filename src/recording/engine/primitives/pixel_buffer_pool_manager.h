#pragma once

#include "platform/media/pixel_buffer.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class NotificationCenter;
class NotificationObserverSet;
class Scheduler;

// The application's one cache of pixel-buffer pools for frames that must be corrected,
// composited or filtered: one pool per size and format, created on first use, pre-warmed off
// the caller's thread, sized by the machine's optimisation tier, trimmed by least-recently-used
// eviction and a clean-up of pools idle for five minutes, flushed on "MemoryWarning".
class PixelBufferPoolManager {
 public:
  struct PoolKey {
    int width = 0;
    int height = 0;
    PixelBuffer::Format pixelFormat = PixelBuffer::Format::bgra;
    bool operator==(const PoolKey& o) const {
      return width == o.width && height == o.height && pixelFormat == o.pixelFormat;
    }
  };
  struct PoolInfo {
    std::shared_ptr<PixelBufferPool> pool;
    int accessCount = 1;
    int64_t lastAccessTime = 0;  // monotonic nanoseconds
    bool isPrimed = false;
  };
  // Where pre-warming runs (by default the global thread pool) and what "now" is (monotonic
  // nanoseconds); tests give their own.
  using Executor = std::function<void(std::function<void()>)>;
  using Clock = std::function<int64_t()>;

  static constexpr int64_t kIdleLimitNs = 300'000'000'000;
  static constexpr int kCleanupIntervalMs = 60'000;

  // Sized by the shared hardware detector's tier; clean-up on the main thread.
  static PixelBufferPoolManager& shared();
  // `tier` as the hardware detector numbers it: 0 aggressive (and anything unknown), 1 balanced,
  // 2 standard, 3 relaxed.
  PixelBufferPoolManager(int tier, NotificationCenter& center, Scheduler& scheduler, Executor executor = {},
                         Clock clock = {});
  ~PixelBufferPoolManager();
  PixelBufferPoolManager(const PixelBufferPoolManager&) = delete;
  PixelBufferPoolManager& operator=(const PixelBufferPoolManager&) = delete;

  std::shared_ptr<PixelBufferPool> pool(int width, int height, PixelBuffer::Format format);
  std::shared_ptr<PixelBufferPool> createPool(int width, int height, PixelBuffer::Format format) const;
  PixelBuffer makePixelBuffer(int width, int height, PixelBuffer::Format format);
  void flushPool(int width, int height, PixelBuffer::Format format);
  void flushAllPools();
  void releaseAllPools();
  void performBackgroundCleanup();
  void handleMemoryWarning();

  int maxPoolSize() const { return m_maxPoolSize; }
  int maxTotalBuffers() const { return m_maxTotalBuffers; }
  bool shouldUseAggressiveCleanup() const { return m_shouldUseAggressiveCleanup; }
  int totalBuffersAllocated() const;
  int cachedPoolCount() const;
  bool isCached(int width, int height, PixelBuffer::Format format) const;
  bool isPrimed(int width, int height, PixelBuffer::Format format) const;

 private:
  void evictLeastRecentlyUsedPool(int64_t now);
  void preWarmPool(const PoolKey& key);
  void scheduleCleanup();

  NotificationCenter& m_center;
  Scheduler& m_scheduler;
  Executor m_executor;
  Clock m_clock;
  std::unique_ptr<NotificationObserverSet> m_observers;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

  mutable std::mutex m_poolLock;
  QHash<PoolKey, PoolInfo> m_pools;
  QHash<PoolKey, int64_t> m_bufferAccessTimestamps;
  int m_totalBuffersAllocated = 0;

  int m_maxPoolSize = 6;
  int m_maxTotalBuffers = 24;
  bool m_shouldUseAggressiveCleanup = true;
  bool m_preWarmingEnabled = true;
  bool m_dynamicSizingEnabled = true;
};

size_t qHash(const PixelBufferPoolManager::PoolKey& key, size_t seed = 0);

// The format's four-character code ("BGRA", "420v" for NV12) as frame logs name it.
uint32_t pixelFormatCode(PixelBuffer::Format format);
