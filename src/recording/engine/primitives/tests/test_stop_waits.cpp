#include "platform/testing/test_registry.h"
#include "platform/foundation/scheduler.h"
#include "platform/testing/log_capture.h"
#include "recording/engine/primitives/stop_waits.h"

#include <QSemaphore>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>
#include <memory>

class StopWaitsTest : public QObject {
  Q_OBJECT

 private slots:
  // A queue that does not get through what it holds (a task stuck behind a busy machine): the
  // stop names what it waits for while it waits, gives up at the bound and says so, and the queue
  // runs what it was given once it moves again.
  void aStuckQueueIsNamedAndTheStopGoesOn() {
    LogCapture log;
    SerialQueue queue(QStringLiteral("test.stop.stuck"));
    auto release = std::make_shared<QSemaphore>();
    queue.async([release] { release->acquire(); });
    bool ranAfter = false;
    StopWaits waits(QStringLiteral("Engine"));
    QVERIFY(!waits.forQueue(queue, QStringLiteral("the frames"), 1500));
    queue.async([&ranAfter] { ranAfter = true; });
    QVERIFY2(log.containsInOrder({QStringLiteral("⏳ Engine: The stop is waiting for the frames"),
                                  QStringLiteral("⚠️ Engine: The stop goes on without the frames, which did not come within 1.5 s"),
                                  QStringLiteral("⏱️ Engine: The stop waited 1.")}),
             qPrintable(log.lines().join(QLatin1Char('\n'))));
    release->release();
    QVERIFY(queue.waitForIdle(10000));
    QVERIFY(ranAfter);
  }

  // Quick steps say nothing; a slow one is told as it ends, and a stop that took long in all
  // lists where its time went.
  void slowStepsAreToldWithWhereTheTimeWent() {
    LogCapture log;
    SerialQueue queue(QStringLiteral("test.stop.idle"));
    StopWaits waits(QStringLiteral("Engine"));
    QVERIFY(waits.forQueue(queue, QStringLiteral("the sound"), 5000));
    waits.step(QStringLiteral("the streams"), [] { QThread::msleep(1700); });
    QCOMPARE(log.count(QStringLiteral("the sound")), 0);
    // How long exactly is the machine's: at least what the step took.
    static const QRegularExpression timed(QStringLiteral("^⏱️ Engine: The stop waited [0-9.]+ s for the streams$"));
    QVERIFY2(log.lines().filter(timed).size() == 1 && log.lines().size() == 1, qPrintable(log.lines().join('\n')));
    waits.tellWhereTheTimeWent(QStringLiteral("finalizing"));
    QVERIFY2(log.contains(QStringLiteral("before finalizing: the sound 0.")) && log.contains(QStringLiteral(" s, the streams ")),
             qPrintable(log.lines().join('\n')));
  }

  void aQuickStopSaysNothing() {
    LogCapture log;
    StopWaits waits(QStringLiteral("Engine"));
    QSemaphore answered(1);
    QVERIFY(waits.forAnswer(answered, QStringLiteral("the stream"), 10000));
    waits.tellWhereTheTimeWent(QStringLiteral("finalizing"));
    QVERIFY2(log.lines().isEmpty(), qPrintable(log.lines().join('\n')));
  }
};

QUILLORA_TEST_MAIN(StopWaitsTest)
#include "test_stop_waits.moc"
