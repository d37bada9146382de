#include "platform/testing/test_registry.h"
#include "recording/engine/primitives/pixel_buffer_pool_manager.h"

#include "platform/foundation/notification_center.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_scheduler.h"

#include <QtTest>

namespace {

// A cache whose clock and pre-warming the test drives.
struct PoolFixture {
  NotificationCenter center;
  TestScheduler scheduler;
  int64_t nowNs = 1'000'000'000;
  std::vector<std::function<void()>> preWarms;
  PixelBufferPoolManager manager;
  explicit PoolFixture(int tier)
      : manager(tier, center, scheduler, [this](std::function<void()> task) { preWarms.push_back(std::move(task)); },
                [this] { return nowNs; }) {}
  void seconds(double s) { nowNs += int64_t(s * 1e9); }
  void runPreWarms() {
    auto tasks = std::move(preWarms);
    preWarms.clear();
    for (auto& task : tasks) task();
  }
};

constexpr auto kBGRA = PixelBuffer::Format::bgra;

}  // namespace

class PixelBufferPoolManagerTest : public QObject {
  Q_OBJECT

 private slots:
  void tiersSizeTheCache_data() {
    QTest::addColumn<int>("tier");
    QTest::addColumn<QString>("line");
    QTest::newRow("aggressive") << 0 << "📦 PixelBufferPool SMART: Aggressive tier (pool: 6, total: 24, dynamic: ON)";
    QTest::newRow("balanced") << 1 << "📦 PixelBufferPool SMART: Balanced tier (pool: 8, total: 32, dynamic: ON)";
    QTest::newRow("standard") << 2 << "📦 PixelBufferPool SMART: Standard tier (pool: 10, total: 40, dynamic: ON)";
    QTest::newRow("relaxed") << 3 << "📦 PixelBufferPool SMART: Relaxed tier (pool: 15, total: 60, dynamic: ON)";
    QTest::newRow("unknown") << 7 << "📦 PixelBufferPool SMART: Aggressive tier (pool: 6, total: 24, dynamic: ON)";
  }
  void tiersSizeTheCache() {
    QFETCH(int, tier);
    QFETCH(QString, line);
    LogCapture log;
    PoolFixture f(tier);
    QVERIFY(log.hasLine(line));
  }

  void aFifthSizeEvictsTheLeastRecentlyUsed() {
    LogCapture log;
    PoolFixture f(1);
    for (int width : {100, 200, 300, 400}) {
      QVERIFY(f.manager.pool(width, 100, kBGRA));
      f.seconds(1);
    }
    QCOMPARE(f.manager.totalBuffersAllocated(), 32);
    QVERIFY(f.manager.pool(100, 100, kBGRA));  // the first is used again: 200 is now the oldest
    f.seconds(1);
    QVERIFY(f.manager.pool(500, 100, kBGRA));
    QCOMPARE(f.manager.totalBuffersAllocated(), 32);
    QVERIFY(!f.manager.isCached(200, 100, kBGRA));
    QVERIFY(f.manager.isCached(100, 100, kBGRA));
    QVERIFY(log.hasLine(QStringLiteral("🗑️ PixelBufferPool: Evicted LRU pool 200x100 (idle: 4s)")));
    QVERIFY(log.hasLine(QStringLiteral("📦 PixelBufferPool ENHANCED: Created pool 500x100 (total buffers: 32/32)")));
  }

  void aCachedPoolIsReusedAndWarmedOnce() {
    LogCapture log;
    PoolFixture f(1);
    const auto first = f.manager.pool(64, 48, kBGRA);
    QCOMPARE(f.preWarms.size(), size_t(1));
    f.runPreWarms();
    QVERIFY(f.manager.isPrimed(64, 48, kBGRA));
    QCOMPARE(first->allocatedCount(), 3);
    log.clear();
    QCOMPARE(f.manager.pool(64, 48, kBGRA), first);
    QVERIFY(f.preWarms.empty());
    QVERIFY(log.lines().isEmpty());
    const PixelBuffer buffer = f.manager.makePixelBuffer(64, 48, kBGRA);
    QCOMPARE(buffer.width(), 64);
    QCOMPARE(first->allocatedCount(), 3);  // a warmed buffer, not a new one
  }

  void idlePoolsAreCleanedUpEveryMinute() {
    LogCapture log;
    PoolFixture f(2);
    f.manager.pool(10, 10, kBGRA);
    f.seconds(2);
    f.manager.pool(20, 20, kBGRA);
    f.seconds(299);  // 301 s and 299 s idle
    f.scheduler.advance(PixelBufferPoolManager::kCleanupIntervalMs);
    QVERIFY(!f.manager.isCached(10, 10, kBGRA));
    QVERIFY(f.manager.isCached(20, 20, kBGRA));
    QVERIFY(log.hasLine(QStringLiteral("🧹 PixelBufferPool: Background cleanup removed idle pool 10x10")));
    QCOMPARE(f.manager.totalBuffersAllocated(), 10);
  }

  void memoryWarningsReleaseOrFlush() {
    for (const int tier : {0, 2}) {
      LogCapture log;
      PoolFixture f(tier);
      f.manager.pool(10, 10, kBGRA);
      f.manager.pool(20, 20, kBGRA);
      f.center.post(QStringLiteral("MemoryWarning"));
      QVERIFY(log.hasLine(QStringLiteral("⚠️ PixelBufferPool: Received memory warning")));
      if (tier == 0) {
        QCOMPARE(f.manager.cachedPoolCount(), 0);
        QCOMPARE(f.manager.totalBuffersAllocated(), 0);
        QVERIFY(log.hasLine(QStringLiteral("🗑️ PixelBufferPool: Released all pools")));
      } else {
        QCOMPARE(f.manager.cachedPoolCount(), 2);
        QVERIFY(log.hasLine(QStringLiteral("🧹 PixelBufferPool: Flushed all pools (2 total)")));
      }
    }
  }

  void unusableSizesAndExhaustedPoolsGiveNone() {
    LogCapture log;
    PoolFixture f(1);
    QVERIFY(f.manager.makePixelBuffer(0, 0, kBGRA).isNull());
    QVERIFY(log.hasLine(QStringLiteral("❌ PixelBufferPool: Failed to create pool for 0x0")));
    QCOMPARE(f.manager.cachedPoolCount(), 0);

    // Every buffer held elsewhere: one log line, then none (the aggressive tier flushes and retries).
    for (const int tier : {1, 0}) {
      LogCapture lines;
      PoolFixture g(tier);
      std::vector<PixelBuffer> held;
      for (int i = 0; i < g.manager.maxPoolSize(); ++i) held.push_back(g.manager.makePixelBuffer(8, 8, kBGRA));
      QVERIFY(g.manager.makePixelBuffer(8, 8, kBGRA).isNull());
      QCOMPARE(lines.count(QStringLiteral("⚠️ PixelBufferPool: Failed to create buffer from pool")), 1);
      QCOMPARE(lines.count(QStringLiteral("🧹 PixelBufferPool: Flushed pool for 8x8")), tier == 0 ? 1 : 0);
    }
  }
};

QUILLORA_TEST_MAIN(PixelBufferPoolManagerTest)
#include "test_pixel_buffer_pool_manager.moc"
