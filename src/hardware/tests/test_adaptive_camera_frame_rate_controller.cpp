#include "platform/testing/test_registry.h"
#include "hardware/adaptive_camera_frame_rate_controller.h"
#include "hardware/hardware_detector.h"
#include "hardware/system_memory_pressure.h"
#include "platform/foundation/notification_center.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_scheduler.h"

#include <QtTest>

namespace {

class FakeDevice : public FrameRateAdjustableDevice {
 public:
  bool lockFails = false;
  QList<qint32> appliedRates;  // time scale of each frame duration set (value is always 1)
  int locks = 0, unlocks = 0;

  bool lockForConfiguration(QString* error) override {
    if (lockFails) {
      *error = QStringLiteral("device busy");
      return false;
    }
    ++locks;
    return true;
  }
  void setActiveFrameDurations(qint64 value, qint32 timescale) override {
    QCOMPARE(value, qint64(1));
    appliedRates << timescale;
  }
  void unlockForConfiguration() override { ++unlocks; }
};

struct Rig {
  NotificationCenter center;
  TestScheduler scheduler;
  AppleSiliconDetector detector{[] { return HardwareFacts{"AMD EPYC", 8, 8ull << 30}; }};
  std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();
  std::unique_ptr<AdaptiveFrameRateController> controller;
  QList<QVariantMap> posted;

  explicit Rig(bool active = true) {
    controller = std::make_unique<AdaptiveFrameRateController>(center, scheduler, detector);
    center.addObserver("FrameRateDidChange", [this](const Notification& n) {
      QCOMPARE(n.sender(), controller.get());
      posted << n.userInfo;
    });
    if (active) {
      controller->setActive(true);
      controller->setActiveDevice(device);
    }
  }
  QList<int> postedCurrent() const {
    QList<int> rates;
    for (const auto& info : posted) rates << info.value("currentFPS").toInt();
    return rates;
  }
};

}  // namespace

class AdaptiveFrameRateControllerTest : public QObject {
  Q_OBJECT

 private slots:
  void inactiveOrWithoutDeviceIgnoresEverything() {
    LogCapture log;
    for (bool active : {false, true}) {
      Rig rig(false);
      rig.controller->setActive(active);  // active but holding no device
      rig.controller->reduceFrameRate(0.5);
      rig.controller->beginGradualReduction(0.5);
      rig.controller->beginGradualRestoration();
      rig.center.post("MemoryPressureDidChange", {},
                      {{"pressure", QVariant::fromValue(SystemMemoryPressure::critical)}, {"percentage", 88.0}});
      rig.scheduler.advance(10'000);
      QCOMPARE(rig.controller->currentFrameRate(), 30);
      QVERIFY(!rig.controller->hasTransitionTimer());
      QVERIFY(rig.posted.isEmpty());
    }
    QCOMPARE(log.count("🎬 AdaptiveFrameRateController: Initialized"), 2);
    QVERIFY(!log.contains(" fps"));
  }

  void immediateReductionHonoursTheFloor_data() {
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("line");
    QTest::newRow("25%") << 0.25 << 23 << "🎬 AdaptiveFPS: Reducing from 30 to 23 fps (25% reduction)";
    QTest::newRow("50%") << 0.5 << 15 << "🎬 AdaptiveFPS: Reducing from 30 to 15 fps (50% reduction)";
    QTest::newRow("75% raised to floor") << 0.75 << 15 << "🎬 AdaptiveFPS: Reducing from 30 to 15 fps (75% reduction)";
    QTest::newRow("45% gives 17") << 0.45 << 17 << "🎬 AdaptiveFPS: Reducing from 30 to 17 fps (45% reduction)";
  }

  void immediateReductionHonoursTheFloor() {
    QFETCH(double, fraction);
    QFETCH(int, rate);
    QFETCH(QString, line);
    LogCapture log;
    Rig rig;
    rig.controller->reduceFrameRate(fraction);
    QCOMPARE(rig.controller->currentFrameRate(), rate);
    QCOMPARE(rig.device->appliedRates, QList<qint32>{rate});
    QCOMPARE(rig.device->unlocks, 1);
    QVERIFY(log.hasLine(line));
    QVERIFY(log.hasLine(QString("✅ AdaptiveFPS: Applied %1 fps to camera device").arg(rate)));

    // Posted later on the main queue, with the values of that moment.
    QVERIFY(rig.posted.isEmpty());
    rig.scheduler.runPending();
    QCOMPARE(rig.posted.size(), 1);
    QCOMPARE(rig.posted[0], (QVariantMap{{"originalFPS", 30}, {"currentFPS", rate}}));

    // The same rate again changes nothing.
    rig.controller->reduceFrameRate(fraction);
    rig.scheduler.runPending();
    QCOMPARE(rig.device->appliedRates.size(), 1);
    QCOMPARE(rig.posted.size(), 1);
  }

  void gradualReductionStepsEveryTwoSeconds() {
    LogCapture log;
    Rig rig;
    rig.controller->beginGradualReduction(0.5);
    QCOMPARE(rig.controller->targetFrameRate(), 15);
    QVERIFY(log.hasLine("🎬 AdaptiveFPS: GRADUAL reduction from 30 to 15 fps (5 fps every 2s)"));
    QVERIFY(rig.controller->hasTransitionTimer());

    rig.scheduler.advance(1999);
    QVERIFY(rig.device->appliedRates.isEmpty());
    rig.scheduler.advance(1);
    QCOMPARE(rig.device->appliedRates, QList<qint32>{25});
    rig.scheduler.advance(4000);
    QCOMPARE(rig.device->appliedRates, (QList<qint32>{25, 20, 15}));
    QVERIFY(rig.controller->hasTransitionTimer());
    QVERIFY(!log.contains("Gradual reduction complete"));

    rig.scheduler.advance(2000);
    QVERIFY(log.hasLine("✅ AdaptiveFPS: Gradual reduction complete at 15 fps"));
    QVERIFY(!rig.controller->hasTransitionTimer());
    QVERIFY(log.containsInOrder({"📉 AdaptiveFPS: Step reduced to 25 fps (target: 15 fps)",
                                 "📉 AdaptiveFPS: Step reduced to 20 fps (target: 15 fps)",
                                 "📉 AdaptiveFPS: Step reduced to 15 fps (target: 15 fps)"}));
    QCOMPARE(rig.postedCurrent(), (QList<int>{25, 20, 15}));

    rig.scheduler.advance(20'000);  // the timer is gone
    QCOMPARE(rig.device->appliedRates.size(), 3);
    QCOMPARE(log.count("Gradual reduction complete"), 1);

    // A target that is not below the current rate starts nothing.
    rig.controller->beginGradualReduction(0.25);
    QVERIFY(!rig.controller->hasTransitionTimer());
  }

  void gradualRestorationStepsEverySecond() {
    LogCapture log;
    Rig rig;
    rig.controller->beginGradualRestoration();  // already at the original rate
    QVERIFY(!rig.controller->hasTransitionTimer());

    rig.controller->reduceFrameRate(0.5);
    rig.device->appliedRates.clear();
    rig.controller->beginGradualRestoration();
    QVERIFY(log.hasLine("✅ AdaptiveFPS: GRADUAL restoration from 15 to 30 fps (3 fps every 1s)"));
    rig.scheduler.advance(5000);
    QCOMPARE(rig.device->appliedRates, (QList<qint32>{18, 21, 24, 27, 30}));
    QVERIFY(log.hasLine("📈 AdaptiveFPS: Step restored to 30 fps (target: 30 fps)"));
    QVERIFY(!log.contains("Gradual restoration complete"));
    rig.scheduler.advance(1000);
    QVERIFY(log.hasLine("✅ AdaptiveFPS: Gradual restoration complete at 30 fps"));
    QVERIFY(!rig.controller->hasTransitionTimer());
    QCOMPARE(rig.postedCurrent(), (QList<int>{15, 18, 21, 24, 27, 30}));
  }

  void eachBeginReplacesTheRunningTransition() {
    Rig rig;
    rig.controller->beginGradualReduction(0.5);
    rig.scheduler.advance(2000);  // 25
    rig.controller->beginGradualRestoration();
    rig.scheduler.advance(10'000);
    // Only the restoration's one-second ticks ran after the switch.
    QCOMPARE(rig.device->appliedRates, (QList<qint32>{25, 28, 30}));
    QCOMPARE(rig.controller->currentFrameRate(), 30);
  }

  void lockFailureIsLoggedAndTheTransitionGoesOn() {
    LogCapture log;
    Rig rig;
    rig.device->lockFails = true;
    rig.controller->beginGradualReduction(0.5);
    rig.scheduler.advance(6000);
    QCOMPARE(log.count("❌ AdaptiveFPS: Failed to set frame rate: device busy"), 3);
    QVERIFY(rig.device->appliedRates.isEmpty());
    QCOMPARE(rig.device->unlocks, 0);
    QCOMPARE(rig.controller->currentFrameRate(), 15);
  }

  void stepWithoutDeviceStopsTheTransition() {
    LogCapture log;
    Rig rig;
    rig.controller->beginGradualReduction(0.5);
    rig.scheduler.advance(2000);
    rig.controller->setActiveDevice(nullptr);
    rig.scheduler.advance(2000);
    QVERIFY(!rig.controller->hasTransitionTimer());
    QCOMPARE(rig.controller->currentFrameRate(), 25);
    QVERIFY(!log.contains("complete"));
    QCOMPARE(rig.scheduler.pendingCount(), 0);
  }

  void releasedControllerStopsItsTimerAndObserver() {
    Rig rig;
    rig.controller->beginGradualReduction(0.5);
    rig.controller->reduceFrameRate(0.25);  // leaves a pending post
    rig.controller.reset();
    rig.scheduler.advance(10'000);
    QCOMPARE(rig.device->appliedRates, QList<qint32>{23});
    QVERIFY(rig.posted.isEmpty());
    rig.center.post("MemoryPressureDidChange", {}, {{"pressure", 1}, {"percentage", 71.0}});  // no observer left
  }

  void pressureNoticeIsOnlyLogged_data() {
    QTest::addColumn<QVariantMap>("info");
    QTest::addColumn<QString>("line");
    QTest::newRow("warning") << QVariantMap{{"pressure", QVariant::fromValue(SystemMemoryPressure::warning)},
                                            {"percentage", 72.26}}
                             << "🎬 AdaptiveFPS: Responding to pressure: Warning (72.3%)";
    QTest::newRow("emergency as raw value") << QVariantMap{{"pressure", 3}, {"percentage", 96.0}}
                                            << "🎬 AdaptiveFPS: Responding to pressure: Emergency (96.0%)";
    QTest::newRow("normal") << QVariantMap{{"pressure", QVariant::fromValue(SystemMemoryPressure::normal)},
                                           {"percentage", 10.04}}
                            << "🎬 AdaptiveFPS: Responding to pressure: Normal (10.0%)";
    QTest::newRow("percentage not a double") << QVariantMap{{"pressure", 2}, {"percentage", "90"}} << "";
    QTest::newRow("level out of range") << QVariantMap{{"pressure", 7}, {"percentage", 90.0}} << "";
    QTest::newRow("level missing") << QVariantMap{{"percentage", 90.0}} << "";
  }

  void pressureNoticeIsOnlyLogged() {
    QFETCH(QVariantMap, info);
    QFETCH(QString, line);
    LogCapture log;
    Rig rig;
    rig.center.post("MemoryPressureDidChange", {}, info);
    rig.scheduler.advance(10'000);
    if (line.isEmpty())
      QVERIFY(!log.contains("Responding to pressure"));
    else
      QVERIFY(log.hasLine(line));
    QCOMPARE(rig.controller->currentFrameRate(), 30);
    QVERIFY(rig.device->appliedRates.isEmpty());
  }
};

QUILLORA_TEST_MAIN(AdaptiveFrameRateControllerTest)
#include "test_adaptive_camera_frame_rate_controller.moc"
