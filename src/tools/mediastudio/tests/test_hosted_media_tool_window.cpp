// A tool window's own close (its title bar) and the window manager's both stop hosted media.
#include "platform/testing/test_registry.h"

#include "platform/testing/test_scheduler.h"
#include "ui/windows/toolkit_hosted_media_lifecycle.h"

#include <QTest>
#include <QWidget>

class TestHostedMediaToolWindow : public QObject {
  Q_OBJECT

 private slots:
  void closingOrMinimisingATrackedWidgetStopsEachHandlerOnce() {
    TestScheduler scheduler;
    int sounds = 0;
    ToolkitHostedMediaLifecycle lifecycle(scheduler, [&sounds] { ++sounds; });
    int first = 0, second = 0;
    lifecycle.addStopHandler([&first] { ++first; });
    lifecycle.addStopHandler([&second] { ++second; });
    QWidget tool;
    QWidget other;
    lifecycle.trackWindow(&tool);
    other.show();
    other.close();
    scheduler.runPending();
    QCOMPARE(first + second + sounds, 0);

    tool.show();
    tool.close();
    scheduler.runPending();
    QCOMPARE(first, 1);
    QCOMPARE(second, 1);
    QCOMPARE(sounds, 1);

    tool.show();
    tool.setWindowState(Qt::WindowMinimized);
    scheduler.runPending();
    QCOMPARE(first, 2);
    QCOMPARE(second, 2);
  }
};

QUILLORA_TEST_MAIN(TestHostedMediaToolWindow)
#include "test_hosted_media_tool_window.moc"
