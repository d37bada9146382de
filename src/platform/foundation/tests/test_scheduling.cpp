#include "platform/testing/test_registry.h"
#include "platform/foundation/scheduler.h"
#include "platform/testing/test_scheduler.h"

#include <QThread>
#include <QtTest>

class SchedulingTest : public QObject {
  Q_OBJECT

 private slots:
  void testSchedulerRunsDueTasksInOrderWithoutSleeping() {
    TestScheduler s;
    QStringList order;
    s.after(500, [&] { order << "500"; });
    s.after(100, [&] { order << "100"; s.after(100, [&] { order << "200 (added by 100)"; }); });
    s.async([&] { order << "now"; });
    s.after(100, [&] { order << "100 second"; });
    s.advance(99);
    QCOMPARE(order, QStringList{"now"});
    s.advance(401);
    QCOMPARE(order, (QStringList{"now", "100", "100 second", "200 (added by 100)", "500"}));
    QCOMPARE(s.monotonicMs(), 500);
    QCOMPARE(s.now(), TestScheduler().now().addMSecs(500));
  }

  void testSchedulerDropsTasksWhoseContextDied() {
    TestScheduler s;
    int runs = 0;
    auto* context = new QObject;
    s.after(10, [&] { ++runs; }, context);
    delete context;
    s.advance(10);
    QCOMPARE(runs, 0);
  }

  void mainSchedulerRunsOnTheMainThreadLater() {
    bool ran = false;
    QThread* ranOn = nullptr;
    QThread* worker = QThread::create([&] {
      Scheduler::main().after(20, [&] {
        ran = true;
        ranOn = QThread::currentThread();
      });
    });
    worker->start();
    worker->wait();
    delete worker;
    QVERIFY(!ran);
    QTRY_VERIFY(ran);
    QCOMPARE(ranOn, QThread::currentThread());

    bool asyncRan = false;
    Scheduler::main().async([&] { asyncRan = true; });
    QVERIFY(!asyncRan);  // never inside the caller
    QTRY_VERIFY(asyncRan);
  }

  void serialQueueRunsTasksOneAtATimeInOrder() {
    SerialQueue queue(QStringLiteral("com.quillora.test"));
    QList<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    for (int i = 0; i < 50; ++i) {
      queue.async([&, i] {
        if (running.fetch_add(1) != 0) overlapped = true;
        order.append(i);
        running.fetch_sub(1);
      });
    }
    QVERIFY(queue.waitForIdle(10000));
    QVERIFY(!overlapped);
    QList<int> expected;
    for (int i = 0; i < 50; ++i) expected << i;
    QCOMPARE(order, expected);
    int value = 0;
    queue.sync([&] { value = 7; });
    QCOMPARE(value, 7);
  }
};

QUILLORA_TEST_MAIN(SchedulingTest)
#include "test_scheduling.moc"
