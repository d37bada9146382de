#include "platform/testing/test_registry.h"
#include "recording/engine/primitives/multi_display_coordinator.h"

#include "platform/foundation/notification_center.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_scheduler.h"

#include <QtTest>

class MultiDisplayCoordinatorTest : public QObject {
  Q_OBJECT

  struct Fixture {
    NotificationCenter center;
    TestScheduler scheduler;
    MultiDisplayCoordinator coordinator;
    explicit Fixture(double gb) : coordinator(gb, center, scheduler) {}
    int allocated() const { return coordinator.sharedResourcePool()->allocatedBuffers; }
    int total() const { return coordinator.sharedResourcePool()->totalAvailableBuffers; }
  };

 private slots:
  void claimsAreTenFramesInWholeMebibytes_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("claim");
    QTest::newRow("3024x1964") << 3024 << 1964 << 220;
    QTest::newRow("3840x2160") << 3840 << 2160 << 310;
    QTest::newRow("5120x2880") << 5120 << 2880 << 560;
  }
  void claimsAreTenFramesInWholeMebibytes() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, claim);
    QCOMPARE(MultiDisplayCoordinator::claimMB(width, height), claim);
  }

  void budgetIsATenthOfMemory() {
    LogCapture log;
    Fixture f(16.0);
    QVERIFY(log.hasLine(QStringLiteral("🎯 SharedResourcePool: 1638MB total, 819MB reserved for primary")));
    QVERIFY(log.hasLine(QStringLiteral("🎯 MultiDisplayCoordinator: Initialized")));
    QVERIFY(f.coordinator.registerDisplay(QStringLiteral("1"), 3024, 1964, true));
    QVERIFY(f.coordinator.registerDisplay(QStringLiteral("2"), 3840, 2160, false));
    QVERIFY(f.coordinator.registerDisplay(QStringLiteral("3"), 5120, 2880, false));
    QCOMPARE(f.allocated(), 1090);
  }

  void theMainDisplayIsNeverEvicted() {
    LogCapture log;
    Fixture f(8.0);
    QVERIFY(f.coordinator.registerDisplay(QStringLiteral("1"), 5120, 2880, true));
    QVERIFY(!f.coordinator.registerDisplay(QStringLiteral("2"), 3840, 2160, false));
    QVERIFY(log.hasLine(QStringLiteral("⚠️ Insufficient resources for display: 2 (need 310MB, available 259MB)")));
    QCOMPARE(f.allocated(), 560);
    QCOMPARE(f.coordinator.activeDisplayRecordings().size(), 1);
  }

  void theLatestSecondaryMakesRoom() {
    LogCapture log;
    Fixture f(8.0);  // 819 MB
    QVERIFY(f.coordinator.registerDisplay(QStringLiteral("1"), 1920, 1080, true));   // 70
    QVERIFY(f.coordinator.registerDisplay(QStringLiteral("2"), 3840, 2160, false));  // 310, priority 2
    QVERIFY(f.coordinator.registerDisplay(QStringLiteral("3"), 3840, 2160, false));  // 310, priority 3
    QVERIFY(f.coordinator.registerDisplay(QStringLiteral("4"), 3840, 2160, false));  // evicts 3
    QVERIFY(log.hasLine(QStringLiteral("🔄 Reallocating 310MB from display 3 (priority 3)")));
    QVERIFY(log.hasLine(QStringLiteral("🖥️ Display registered after reallocation: 4")));
    const auto displays = f.coordinator.activeDisplayRecordings();
    QVERIFY(!displays.contains(QStringLiteral("3")));
    QCOMPARE(displays.value(QStringLiteral("4")).priority, 3);
    QCOMPARE(f.allocated(), 690);
  }

  void gameModeHalvesTheBudgetAndCountsNeverGoNegative() {
    Fixture f(16.0);
    f.coordinator.registerDisplay(QStringLiteral("1"), 3024, 1964, true);
    f.coordinator.registerDisplay(QStringLiteral("2"), 3840, 2160, false);
    f.coordinator.registerDisplay(QStringLiteral("3"), 5120, 2880, false);
    f.center.post(QStringLiteral("GameModeActivated"));
    f.scheduler.runPending();
    QVERIFY(f.coordinator.isGameModeActive());
    QCOMPARE(f.allocated(), 819);
    QCOMPARE(f.total(), 819);
    f.center.post(QStringLiteral("ResumeExclusionScanning"));
    f.scheduler.advance(1900);
    QVERIFY(f.coordinator.isGameModeActive());
    f.scheduler.advance(200);
    QVERIFY(!f.coordinator.isGameModeActive());
    QCOMPARE(f.total(), 1638);
    QCOMPARE(f.allocated(), 819);
    for (const char* id : {"3", "2", "1", "unknown"}) f.coordinator.unregisterDisplay(QString::fromLatin1(id));
    QCOMPARE(f.allocated(), 0);

    // Outside game mode the resume notice does nothing.
    f.center.post(QStringLiteral("ResumeExclusionScanning"));
    f.scheduler.advance(3000);
    QVERIFY(!f.coordinator.isGameModeActive());
    QCOMPARE(f.total(), 1638);
  }
};

QUILLORA_TEST_MAIN(MultiDisplayCoordinatorTest)
#include "test_multi_display_coordinator.moc"
