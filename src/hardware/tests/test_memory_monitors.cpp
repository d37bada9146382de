#include "platform/testing/test_registry.h"
#include "hardware/hardware_detector.h"
#include "hardware/memory_optimization_manager.h"
#include "hardware/memory_pressure_monitor.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/test_scheduler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr quint64 kPhysical = 16ull * 1024 * 1024 * 1024;

HardwareFacts factsFor(const char* brand, double gib = 16) {
  return {QString::fromLatin1(brand), 8, quint64(gib * 1024 * 1024 * 1024)};
}

// Both monitors with every input in the test's hands.
struct MemoryFixture {
  explicit MemoryFixture(const char* brand = "Apple M3") : detector([brand] { return factsFor(brand); }) {
    defaults->set(QStringLiteral("AutoMemoryOptimization"), false);
    sources.residentSize = [this]() -> std::optional<quint64> {
      if (residentFails) return std::nullopt;
      return quint64(residentPercent / 100.0 * double(kPhysical));
    };
    sources.physicalMemory = [] { return kPhysical; };
    sources.pressureStallText = [this] { return stall; };
    sources.watchPressureStall = [this](std::function<void()> onStall) -> std::unique_ptr<QObject> {
      if (!triggerAvailable) return nullptr;
      fireStall = std::move(onStall);
      return std::make_unique<QObject>();
    };
    sources.workload = [this] { return workload; };
    hooks.flushAllPools = [this] { ++flushes; };
    hooks.releaseAllPools = [this] { ++releases; };
    hooks.relaunch = [this] { ++relaunches; };
    hooks.isRecording = [this] { return recording; };
    hooks.currentPressure = [this] { return monitor ? monitor->currentPressure() : SystemMemoryPressure::normal; };
    hooks.temporaryFolder = [this] { return temp.path(); };
    throttle.beginGradualReduction = [this](double f) { throttleCalls << QStringLiteral("gradual %1").arg(f); };
    throttle.reduceFrameRate = [this](double f) { throttleCalls << QStringLiteral("reduce %1").arg(f); };
    throttle.beginGradualRestoration = [this] { throttleCalls << QStringLiteral("restore"); };
    center.addObserver(QStringLiteral("MemoryPressureDidChange"), [this](const Notification& n) { posted << n; });
  }

  MemoryOptimizationManager& optimizer() {
    if (!manager)
      manager = std::make_unique<MemoryOptimizationManager>(sources, *defaults, center, scheduler, detector, hooks);
    return *manager;
  }
  MemoryPressureMonitor& makeMonitor() {
    monitor = std::make_unique<MemoryPressureMonitor>(sources, center, scheduler, detector, throttle,
                                                      [this]() -> MemoryOptimizationManager& { return optimizer(); });
    return *monitor;
  }

  double residentPercent = 10;
  bool residentFails = false;
  std::optional<QByteArray> stall;  // no pressure file
  bool triggerAvailable = true;     // the kernel accepts a pressure trigger
  std::function<void()> fireStall;  // the armed trigger fires
  WorkloadState workload = WorkloadState::light;
  bool recording = false;
  int flushes = 0, releases = 0, relaunches = 0;
  QStringList throttleCalls;
  QList<Notification> posted;

  LogCapture log;
  RecordingAlertPresenter alerts{0};
  TestScheduler scheduler;
  NotificationCenter center;
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  QTemporaryDir temp;
  AppleSiliconDetector detector;
  ProcessMemorySources sources;
  MemoryOptimizationHooks hooks;
  FrameRateThrottle throttle;
  std::unique_ptr<MemoryOptimizationManager> manager;
  std::unique_ptr<MemoryPressureMonitor> monitor;
};

}  // namespace

class TestMemoryMonitors : public QObject {
  Q_OBJECT

 private slots:
  void residentShareOfPhysicalMemoryRaisesTheLevelOnce() {
    MemoryFixture f;
    f.residentPercent = 87.3;
    f.makeMonitor().startMonitoring();
    QCOMPARE(f.monitor->currentPressure(), SystemMemoryPressure::critical);
    QVERIFY(f.log.hasLine(QStringLiteral("📊 Memory pressure changed: Normal → Critical (87.3%)")));
    QVERIFY(f.posted.isEmpty());  // announced on the next turn of the main queue
    f.scheduler.runPending();
    QCOMPARE(f.posted.size(), 1);
    QCOMPARE(f.posted.first().sender(), f.monitor.get());
    QCOMPARE(systemMemoryPressureFromVariant(f.posted.first().userInfo.value("pressure")),
             std::optional(SystemMemoryPressure::critical));
    QVERIFY(qAbs(f.posted.first().userInfo.value("percentage").toDouble() - 87.3) < 1e-6);
    QCOMPARE(f.throttleCalls, QStringList{"gradual 0.5"});
    // The medium clean-up ran once, although the optimizer also hears the announcement.
    QCOMPARE(f.log.count(QStringLiteral("♻️ Encouraged garbage collection")), 1);
    QCOMPARE(f.log.count(QStringLiteral("Real-time pressure detected")), 0);

    f.scheduler.advance(10000);  // a tick at the same level changes nothing
    QCOMPARE(f.posted.size(), 1);
    f.residentPercent = 50;
    f.scheduler.advance(10000);
    QCOMPARE(f.monitor->currentPressure(), SystemMemoryPressure::normal);
    QCOMPARE(f.monitor->memoryUsagePercentage(), 50.0);
    QCOMPARE(f.throttleCalls.last(), QStringLiteral("restore"));
  }

  void pollingThresholds_data() {
    QTest::addColumn<double>("percent");
    QTest::addColumn<int>("level");
    QTest::newRow("69.99") << 69.99 << int(SystemMemoryPressure::normal);
    QTest::newRow("70") << 70.0 << int(SystemMemoryPressure::warning);
    QTest::newRow("85") << 85.0 << int(SystemMemoryPressure::critical);
    QTest::newRow("95") << 95.0 << int(SystemMemoryPressure::emergency);
  }
  void pollingThresholds() {
    QFETCH(double, percent);
    QFETCH(int, level);
    QCOMPARE(MemoryPressureMonitor::levelForPercentage(percent), SystemMemoryPressure(level));
  }

  void workloadSetsThePollingInterval() {
    MemoryFixture f;
    f.workload = WorkloadState::idle;
    f.makeMonitor().startMonitoring();
    QCOMPARE(f.monitor->pollingIntervalMs(), 20000);
    f.residentPercent = 75;
    f.scheduler.advance(60000);  // idle: no poll, and no timer that would wake the application
    QCOMPARE(f.monitor->currentPressure(), SystemMemoryPressure::normal);
    QVERIFY(!f.monitor->hasPendingTimer());
    // A recording that starts (in the background too) brings the polls back, on the next turn.
    f.workload = WorkloadState::heavy;
    f.center.post(QStringLiteral("RecordingStateChanged"), QVariant(true));
    QCOMPARE(f.monitor->pollingIntervalMs(), 20000);
    f.scheduler.runPending();
    QCOMPARE(f.monitor->pollingIntervalMs(), 5000);
    QVERIFY(f.monitor->hasPendingTimer());
    f.workload = WorkloadState::idle;
    f.center.post(QStringLiteral("CameraCoreWindowHidden"));
    f.scheduler.runPending();
    QVERIFY(!f.monitor->hasPendingTimer());

    f.workload = WorkloadState::heavy;
    f.center.post(QStringLiteral("WorkloadStateChanged"));
    QCOMPARE(f.monitor->pollingIntervalMs(), 5000);
    f.scheduler.advance(4999);
    QCOMPARE(f.monitor->currentPressure(), SystemMemoryPressure::normal);
    f.scheduler.advance(1);
    QCOMPARE(f.monitor->currentPressure(), SystemMemoryPressure::warning);

    f.monitor->startMonitoring();
    QCOMPARE(f.log.count(QStringLiteral("⚠️ MemoryPressureMonitor: Already monitoring")), 1);
    f.monitor->stopMonitoring();
    f.residentPercent = 10;
    f.scheduler.advance(60000);
    QCOMPARE(f.monitor->currentPressure(), SystemMemoryPressure::warning);  // kept after stopping
  }

  void systemEvents() {
    MemoryFixture f;
    MemoryPressureMonitor& monitor = f.makeMonitor();
    monitor.handleSystemEvents({MemoryPressureMonitor::SystemEvent::warning});
    f.scheduler.runPending();
    QCOMPARE(f.posted.size(), 1);
    monitor.handleSystemEvents({MemoryPressureMonitor::SystemEvent::warning});  // same level again
    f.scheduler.runPending();
    QCOMPARE(f.posted.size(), 1);
    QCOMPARE(f.log.count(QStringLiteral("⚠️ SYSTEM MEMORY WARNING: Pressure level increased")), 2);
    QCOMPARE(f.throttleCalls, QStringList{"gradual 0.25"});

    monitor.handleSystemEvents({});  // nothing in the set
    QCOMPARE(monitor.currentPressure(), SystemMemoryPressure::warning);
    monitor.handleSystemEvents({MemoryPressureMonitor::SystemEvent::normal});
    QCOMPARE(monitor.currentPressure(), SystemMemoryPressure::normal);
    QCOMPARE(f.throttleCalls.last(), QStringLiteral("restore"));
  }

  // With a kernel trigger nothing runs on a timer until the trigger fires; then the file is read
  // every two seconds until the level is normal and has settled, and the timers stop again.
  void aPressureTriggerWakesTheMonitorOnlyUnderPressure() {
    MemoryFixture f;
    f.workload = WorkloadState::idle;  // keep the resident-size input out of the way
    const QByteArray calm("some avg10=0.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0\n");
    f.stall = calm;
    MemoryPressureMonitor& monitor = f.makeMonitor();
    monitor.startMonitoring();
    QVERIFY(monitor.hasPressureStallTrigger());
    QVERIFY(f.log.hasLine(QStringLiteral("📡 MemoryPressureMonitor: Kernel pressure trigger armed")));
    f.scheduler.runPending();
    QVERIFY(!monitor.hasPendingTimer());
    QCOMPARE(f.scheduler.pendingCount(), 0);  // nothing at all will wake the application

    // The file is not read behind the trigger's back.
    f.stall = QByteArray("some avg10=12.50 avg60=3.00 avg300=1.00 total=99\nfull avg10=2.00 avg60=0 avg300=0 total=9\n");
    f.scheduler.advance(600000);
    QCOMPARE(monitor.currentPressure(), SystemMemoryPressure::normal);

    f.fireStall();
    QCOMPARE(monitor.currentPressure(), SystemMemoryPressure::warning);
    QVERIFY(f.log.contains(QStringLiteral("SYSTEM MEMORY WARNING")));
    QVERIFY(monitor.hasPendingTimer());
    f.stall = QByteArray("some avg10=40 avg60=3 avg300=1 total=99\nfull avg10=25.0 avg60=0 avg300=0 total=9\n");
    f.scheduler.advance(MemoryPressureMonitor::kPressureStallPollMs);
    QCOMPARE(monitor.currentPressure(), SystemMemoryPressure::critical);
    f.stall = calm;
    f.scheduler.advance(MemoryPressureMonitor::kPressureStallPollMs);
    QCOMPARE(monitor.currentPressure(), SystemMemoryPressure::normal);
    f.scheduler.advance(MemoryPressureMonitor::kPressureStallSettleMs);
    f.scheduler.runPending();
    QVERIFY(!monitor.hasPendingTimer());  // (the clean-ups the pressure started keep their own)

    f.stall.reset();  // the file disappears: the level stays
    f.fireStall();
    f.scheduler.advance(10 * MemoryPressureMonitor::kPressureStallPollMs);
    QCOMPARE(monitor.currentPressure(), SystemMemoryPressure::normal);
    QVERIFY(!ProcessMemory::levelFromPressureStall("garbage"));
    monitor.stopMonitoring();
    QVERIFY(!monitor.hasPressureStallTrigger());
  }

  // Where the kernel refuses a trigger the file is read with the resident-size polls and, at
  // idle, once a minute; never every two seconds.
  void withoutATriggerTheFileIsReadRarely() {
    MemoryFixture f;
    f.triggerAvailable = false;
    f.workload = WorkloadState::idle;
    f.stall = QByteArray("some avg10=0.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0\n");
    MemoryPressureMonitor& monitor = f.makeMonitor();
    monitor.startMonitoring();
    QVERIFY(!monitor.hasPressureStallTrigger());
    f.stall = QByteArray("some avg10=12.50 avg60=3.00 avg300=1.00 total=99\nfull avg10=2.00 avg60=0 avg300=0 total=9\n");
    f.scheduler.advance(MemoryPressureMonitor::kPressureStallFallbackPollMs - 1);
    QCOMPARE(monitor.currentPressure(), SystemMemoryPressure::normal);
    f.scheduler.advance(1);
    QCOMPARE(monitor.currentPressure(), SystemMemoryPressure::warning);
    QVERIFY(monitor.hasPendingTimer());  // the next fallback read

    f.workload = WorkloadState::light;  // busy: the file rides on the usage polls
    f.center.post(QStringLiteral("WorkloadStateChanged"));
    f.stall = QByteArray("some avg10=40 avg60=3 avg300=1 total=99\nfull avg10=25.0 avg60=0 avg300=0 total=9\n");
    f.scheduler.advance(10000);
    QCOMPARE(monitor.currentPressure(), SystemMemoryPressure::critical);
  }

  void statmGivesResidentBytes() {
    QCOMPARE(ProcessMemory::residentSizeFromStatm("1000 250 30 4 0 100 0\n", 4096), std::optional<quint64>(250 * 4096));
    QVERIFY(!ProcessMemory::residentSizeFromStatm("", 4096));
    const auto real = ProcessMemorySources::fromSystem();
    QVERIFY(real.residentSize().value_or(0) > 0);
    QVERIFY(real.physicalMemory() > *real.residentSize());
  }

  void emergencyAlertOncePerChangeAndNoRestartWhileRecording() {
    MemoryFixture f;
    f.recording = true;
    f.residentPercent = 96;
    f.makeMonitor().startMonitoring();
    f.scheduler.runPending();
    QCOMPARE(f.throttleCalls, QStringList{"reduce 0.75"});
    QCOMPARE(f.alerts.alerts.size(), 1);
    QCOMPARE(f.alerts.alerts.first().title, QStringLiteral("🚨 High Memory Usage"));
    QCOMPARE(f.alerts.alerts.first().buttons, QStringList{"Continue"});
    QCOMPARE(f.releases, 1);
    QVERIFY(f.log.hasLine(QStringLiteral("🚨 EMERGENCY: Memory at 96.0% - recording may be affected")));
    f.scheduler.advance(5000);
    QCOMPARE(f.relaunches, 0);

    // Out of the emergency and back, with no recording: a new alert that offers a restart.
    f.recording = false;
    f.residentPercent = 50;
    f.scheduler.advance(10000);
    f.residentPercent = 97;
    f.monitor->pollMemoryUsage();
    f.scheduler.runPending();
    QCOMPARE(f.alerts.alerts.size(), 2);
    QCOMPARE(f.alerts.alerts.last().buttons, (QStringList{"Restart Now", "Continue"}));
    f.scheduler.advance(999);
    QCOMPARE(f.relaunches, 0);
    f.scheduler.advance(1);
    QCOMPARE(f.relaunches, 1);
  }

  void checkIntervalFollowsTierAndWorkload_data() {
    QTest::addColumn<int>("workload");
    QTest::addColumn<QString>("line");
    QTest::newRow("heavy") << int(WorkloadState::heavy) << "📊 Next optimization check in 90s (workload: Heavy)";
    QTest::newRow("idle") << int(WorkloadState::idle) << "📊 Next optimization check in 360s (workload: Idle)";
    QTest::newRow("backgrounded") << int(WorkloadState::backgrounded)
                                  << "📊 Next optimization check in 720s (workload: Backgrounded)";
  }
  void checkIntervalFollowsTierAndWorkload() {
    QFETCH(int, workload);
    QFETCH(QString, line);
    MemoryFixture f;
    f.workload = WorkloadState(workload);
    f.defaults->set(QStringLiteral("MemoryOptimizationThreshold"), 50.0);  // replaced by the tier's
    MemoryOptimizationManager& m = f.optimizer();
    QVERIFY(f.log.hasLine(line));
    QCOMPARE(m.optimizationThreshold(), 80.0);
    QVERIFY(f.log.hasLine(QStringLiteral("  Tier: Standard")));
    QVERIFY(f.log.hasLine(QStringLiteral("  Memory Threshold: 80.0%")));
    QCOMPARE(f.defaults->doubleValue(QStringLiteral("MemoryOptimizationInterval")), std::optional<double>(90));

    f.log.clear();
    f.scheduler.advance(m.nextCheckIntervalMs());
    QVERIFY(f.log.hasLine(QStringLiteral("✅ Memory at 10.0% (threshold: 80.0%) - Skipping optimization")));
    QVERIFY(f.log.hasLine(line));  // the next check is scheduled
  }

  void historyIsBoundedAndPercentUsesPhysicalMemory() {
    MemoryFixture f;
    MemoryOptimizationManager& m = f.optimizer();
    f.scheduler.runPending();
    QCOMPARE(m.memoryHistory().size(), 1);
    QCOMPARE(m.currentMetrics()->totalMemory, kPhysical);
    QCOMPARE(qRound(m.currentMetrics()->percentage()), 10);
    for (int i = 0; i < 99; ++i) {
      f.scheduler.advance(m.nextCheckIntervalMs());
      f.scheduler.runPending();
    }
    QCOMPARE(m.memoryHistory().size(), 100);
    f.scheduler.advance(m.nextCheckIntervalMs());
    QCOMPARE(m.memoryHistory().size(), 50);

    m.setMaxHistorySize(0);
    f.scheduler.advance(m.nextCheckIntervalMs());
    QVERIFY(m.memoryHistory().isEmpty());
    QVERIFY(m.currentMetrics());

    f.residentFails = true;
    f.log.clear();
    f.scheduler.advance(m.nextCheckIntervalMs());  // evaluates the last sample
    QVERIFY(f.log.contains(QStringLiteral("❌ Failed to get memory info: ")));
    QVERIFY(f.log.contains(QStringLiteral("✅ Memory at 10.0%")));
  }

  void fullOptimizationIsGatedAndAutoSettingHonoured() {
    MemoryFixture f;
    f.residentPercent = 85;
    f.defaults->set(QStringLiteral("AutoMemoryOptimization"), true);
    MemoryOptimizationManager& m = f.optimizer();
    f.scheduler.runPending();  // the first sample exceeds 80 %: a full optimisation
    QCOMPARE(f.log.count(QStringLiteral("🧹 Starting memory optimization...")), 1);
    f.scheduler.advance(599 * 1000);
    m.performOptimization();
    QVERIFY(f.log.contains(QStringLiteral("⏰ Memory optimization skipped - too soon since last optimization")));
    QCOMPARE(f.log.count(QStringLiteral("🧹 Starting memory optimization...")), 1);
    f.scheduler.advance(2000);
    m.performOptimization();
    QCOMPARE(f.log.count(QStringLiteral("🧹 Starting memory optimization...")), 2);

    MemoryFixture off;
    off.residentPercent = 85;
    off.optimizer();
    off.scheduler.runPending();
    QCOMPARE(off.log.count(QStringLiteral("🧹 Starting memory optimization...")), 0);
    off.scheduler.advance(off.optimizer().nextCheckIntervalMs());  // the timed check still runs it
    QCOMPARE(off.log.count(QStringLiteral("🧹 Starting memory optimization...")), 1);
  }

  void smallMachinesFlushPools() {
    MemoryFixture large("Apple M3");
    large.optimizer().lightOptimization();
    QCOMPARE(large.flushes, 0);
    MemoryFixture m1("Apple M1");
    m1.optimizer().lightOptimization();
    QCOMPARE(m1.flushes, 1);
    QVERIFY(m1.log.hasLine(QStringLiteral("📦 Flushed all pixel buffer pools (M1/M2 optimization)")));
  }

  void temporaryFilesOfOursOnly() {
    MemoryFixture f;
    const QDir temp(f.temp.path());
    QFile(temp.filePath("Quillora-export.tmp")).open(QIODevice::WriteOnly);
    QVERIFY(temp.mkpath("QuilloraScratch/inner"));
    QFile(temp.filePath("QuilloraScratch/inner/x")).open(QIODevice::WriteOnly);
    for (const char* keep : {"quillora-webp-bridge-1.png", "MyQuillora.txt", "other"})
      QFile(temp.filePath(QString::fromLatin1(keep))).open(QIODevice::WriteOnly);
    f.optimizer().mediumOptimization();
    QVERIFY(f.log.hasLine(QStringLiteral("🗂️ Cleared 2 temporary files")));
    QCOMPARE(temp.entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{"MyQuillora.txt", "other", "quillora-webp-bridge-1.png"}));
  }
};

QUILLORA_TEST_MAIN(TestMemoryMonitors)
#include "test_memory_monitors.moc"
