#include "platform/testing/test_registry.h"
#include "platform/foundation/notification_center.h"

#include <QThread>
#include <QtTest>

class NotificationCenterTest : public QObject {
  Q_OBJECT

 private slots:
  void deliversByNameAndSenderSynchronously() {
    NotificationCenter center;
    QObject a, b;
    QStringList seen;
    center.addObserver("N", [&](const Notification& n) { seen << "any:" + n.userInfo.value("k").toString(); });
    center.addObserver("N", [&](const Notification&) { seen << "fromA"; }, &a);
    center.addObserver("", [&](const Notification& n) { seen << "all:" + n.name; });
    center.post("N", QVariant::fromValue<QObject*>(&b), {{"k", "v"}});
    QCOMPARE(seen, (QStringList{"any:v", "all:N"}));
    seen.clear();
    center.post("N", QVariant::fromValue<QObject*>(&a));
    QCOMPARE(seen, (QStringList{"any:", "fromA", "all:N"}));
    seen.clear();
    center.post("Other", QVariant(true));
    QCOMPARE(seen, (QStringList{"all:Other"}));
  }

  void observerRemovedDuringDeliveryIsNotCalled() {
    NotificationCenter center;
    NotificationCenter::Token second = 0;
    int secondCalls = 0;
    center.addObserver("N", [&](const Notification&) { center.removeObserver(second); });
    second = center.addObserver("N", [&](const Notification&) { ++secondCalls; });
    center.post("N");
    center.post("N");
    QCOMPARE(secondCalls, 0);
  }

  void handlersMayPostAndAddObservers() {
    NotificationCenter center;
    int inner = 0;
    center.addObserver("Outer", [&](const Notification&) {
      center.addObserver("Inner", [&](const Notification&) { ++inner; });
      center.post("Inner");
    });
    center.post("Outer");
    QCOMPARE(inner, 1);
  }

  void contextDestructionRemovesObserver() {
    NotificationCenter center;
    int calls = 0;
    auto* context = new QObject;
    center.addObserver("N", [&](const Notification&) { ++calls; }, nullptr, context);
    center.post("N");
    delete context;
    center.post("N");
    QCOMPARE(calls, 1);
  }

  void postsFromOtherThreadsRunThere() {
    NotificationCenter center;
    std::atomic<int> calls{0};
    QThread* deliveredOn = nullptr;
    center.addObserver("N", [&](const Notification&) {
      deliveredOn = QThread::currentThread();
      ++calls;
    });
    QThread* worker = QThread::create([&] {
      for (int i = 0; i < 1000; ++i) center.post("N");
    });
    worker->start();
    for (int i = 0; i < 200; ++i) center.removeObserver(center.addObserver("N", [](const Notification&) {}));
    QVERIFY(worker->wait(10000));
    QCOMPARE(calls.load(), 1000);
    QCOMPARE(deliveredOn, worker);
    delete worker;
  }
};

QUILLORA_TEST_MAIN(NotificationCenterTest)
#include "test_notification_center.moc"
