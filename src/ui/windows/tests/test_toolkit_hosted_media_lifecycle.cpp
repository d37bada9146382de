// The media of tool windows stops when a tracked window closes or is minimised, and only then.
#include "platform/testing/test_registry.h"

#include "platform/testing/test_scheduler.h"
#include "ui/windows/toolkit_hosted_media_lifecycle.h"

#include <QTest>
#include <QWindow>
#include <memory>

class ToolkitHostedMediaLifecycleTest : public QObject {
  Q_OBJECT
 private slots:
  void trackedWindowsLeavingStopEveryHandlerOnce() {
    TestScheduler scheduler;
    int soundStops = 0;
    ToolkitHostedMediaLifecycle lifecycle(scheduler, [&soundStops] { ++soundStops; });
    int stops = 0;
    lifecycle.addStopHandler([&stops] { ++stops; });
    lifecycle.addStopHandler([&stops] { stops += 10; });

    QWindow untracked;
    untracked.show();
    untracked.close();
    scheduler.runPending();
    QCOMPARE(stops, 0);

    QWindow tracked;
    lifecycle.trackWindow(&tracked);
    lifecycle.trackWindow(&tracked);
    tracked.show();
    tracked.hide();  // hiding is not closing
    scheduler.runPending();
    QCOMPARE(stops, 0);
    tracked.show();
    tracked.close();
    QCOMPARE(stops, 0);  // shortly after, not inside the window's own event
    scheduler.runPending();
    QCOMPARE(stops, 11);
    QCOMPARE(soundStops, 1);

    tracked.show();
    tracked.setWindowState(Qt::WindowMinimized);
    scheduler.runPending();
    QCOMPARE(stops, 22);
    QCOMPARE(soundStops, 2);
  }

  void aDeletedWindowNoLongerCounts() {
    TestScheduler scheduler;
    ToolkitHostedMediaLifecycle lifecycle(scheduler, [] {});
    int stops = 0;
    lifecycle.addStopHandler([&stops] { ++stops; });
    auto window = std::make_unique<QWindow>();
    lifecycle.trackWindow(window.get());
    const QWindow* address = window.get();
    window.reset();
    scheduler.runPending();
    const int afterDelete = stops;
    QVERIFY(!lifecycle.isTracked(address));
    QWindow other;
    other.show();
    other.close();
    scheduler.runPending();
    QCOMPARE(stops, afterDelete);
    lifecycle.stopAll();
    QCOMPARE(stops, afterDelete + 1);
  }
};

QUILLORA_TEST_MAIN(ToolkitHostedMediaLifecycleTest)
#include "test_toolkit_hosted_media_lifecycle.moc"
