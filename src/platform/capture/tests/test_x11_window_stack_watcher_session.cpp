#include "platform/testing/test_registry.h"
#include "platform/capture/x11_window_stack_watcher.h"
#include "platform/testing/colour_window_process.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_build_paths.h"

#include <QMutex>
#include <QMutexLocker>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace {

// When the watcher called, and on which thread.
struct StackWatcherCalls {
  QMutex mutex;
  std::vector<std::chrono::steady_clock::time_point> times;
  bool onInterfaceThread = false;

  void record() {
    QMutexLocker lock(&mutex);
    times.push_back(std::chrono::steady_clock::now());
    if (QThread::currentThread() == qApp->thread()) onInterfaceThread = true;
  }
  int count() {
    QMutexLocker lock(&mutex);
    return int(times.size());
  }
};

void stackWatcherMove(quint32 window, const QStringList& moves) {
  QStringList arguments;
  for (const QString& move : moves) {
    const QStringList xy = move.split(QLatin1Char(','));
    arguments << QStringLiteral("windowmove") << QString::number(window) << xy.at(0) << xy.at(1);
  }
  SessionTools::output(QStringLiteral("xdotool"), arguments);
}

}  // namespace

class X11WindowStackWatcherSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void movesAndNewWindowsAreReportedOffTheInterfaceThreadAtMostEveryInterval() {
    const QString helper = testBuildPath(QUILLORA_COLOUR_WINDOW);
    ColourWindowProcess window(helper, QColor(0, 120, 0), QRect(100, 100, 200, 150), QStringLiteral("QuilloraStackA"));
    QVERIFY(window.waitUntilShown());
    QTest::qWait(300);  // the window manager's own settling is not what is counted

    StackWatcherCalls calls;
    X11WindowStackWatcher watcher;
    QVERIFY(watcher.start([&] { calls.record(); }, 50));
    QTest::qWait(200);
    QCOMPARE(calls.count(), 0);  // nothing changed

    stackWatcherMove(window.windowID(), {QStringLiteral("400,300")});
    QTRY_VERIFY(calls.count() >= 1);

    // A drag: many moves in a burst, never two calls within the interval.
    QTest::qWait(200);
    const int beforeBurst = calls.count();
    QStringList drag;
    for (int i = 0; i < 30; ++i) drag << QStringLiteral("%1,%2").arg(200 + 20 * i).arg(200 + 5 * i);
    stackWatcherMove(window.windowID(), drag);
    QTest::qWait(400);
    {
      QMutexLocker lock(&calls.mutex);
      const int burst = int(calls.times.size()) - beforeBurst;
      QVERIFY2(burst >= 1, qPrintable(QString::number(burst)));
      for (size_t i = 1; i < calls.times.size(); ++i)
        QVERIFY(calls.times[i] - calls.times[i - 1] >= std::chrono::milliseconds(45));
      QVERIFY(!calls.onInterfaceThread);
    }

    // A new window changes the stacking list.
    const int beforeNew = calls.count();
    ColourWindowProcess other(helper, QColor(0, 0, 120), QRect(700, 100, 200, 150), QStringLiteral("QuilloraStackB"));
    QVERIFY(other.waitUntilShown());
    QTRY_VERIFY(calls.count() > beforeNew);

    watcher.stop();
    QVERIFY(!watcher.isRunning());
    const int stopped = calls.count();
    stackWatcherMove(window.windowID(), {QStringLiteral("150,150")});
    QTest::qWait(300);
    QCOMPARE(calls.count(), stopped);
  }

  void stoppingFromItsOwnCallbackEndsTheWatcher() {
    const QString helper = testBuildPath(QUILLORA_COLOUR_WINDOW);
    ColourWindowProcess window(helper, QColor(120, 0, 0), QRect(100, 100, 200, 150), QStringLiteral("QuilloraStackC"));
    QVERIFY(window.waitUntilShown());
    auto watcher = std::make_unique<X11WindowStackWatcher>();
    std::atomic<int> called{0};
    QVERIFY(watcher->start([&] {
      watcher->stop();
      ++called;
    }));
    stackWatcherMove(window.windowID(), {QStringLiteral("300,300"), QStringLiteral("320,320")});
    QTRY_COMPARE(called.load(), 1);
    QVERIFY(!watcher->isRunning());
    QTest::qWait(200);
    QCOMPARE(called.load(), 1);
    watcher.reset();
  }
};

QUILLORA_TEST_MAIN(X11WindowStackWatcherSessionTest)
#include "test_x11_window_stack_watcher_session.moc"
