#include "platform/testing/test_registry.h"
#include "app/single_instance_manager.h"

#include "app/instance_channel.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/test_scheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

namespace {

const QString kPid = QString::number(QCoreApplication::applicationPid());

QByteArray read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A copy already running in `dir`: later managers on the same folder are second copies.
struct RunningCopy {
  QTemporaryDir dir;
  TestScheduler scheduler;
  SingleInstanceManager first{dir.path(), scheduler};
  RunningCopy() { first.acquireLock(); }
};

}  // namespace

class SingleInstanceManagerTest : public QObject {
  Q_OBJECT

 private slots:
  void firstCopyTakesTheLock() {
    QTemporaryDir dir;
    TestScheduler scheduler;
    SingleInstanceManager manager(dir.path(), scheduler);
    LogCapture log;
    QVERIFY(manager.acquireLock());
    QVERIFY(manager.isFirstInstance());
    QVERIFY(log.hasLine(QStringLiteral("✅ Single instance lock acquired successfully")));
    QCOMPARE(manager.lockFilePath(), dir.filePath(QStringLiteral("com.orbitalquarry.Quillora.SingleInstance.lock")));
    QCOMPARE(read(manager.lockFilePath()), kPid.toUtf8());
  }

  void secondCopyIsRefusedAndLeavesTheLockAlone() {
    RunningCopy running;
    QVERIFY(running.first.holdsLock());
    RecordingAlertPresenter alerts(1);

    SingleInstanceManager second(running.dir.path(), running.scheduler);
    LogCapture log;
    QVERIFY(!second.acquireLock());
    QVERIFY(!second.isFirstInstance());
    QVERIFY(log.hasLine(QStringLiteral("🚫 Another instance is already running (PID: ") + kPid + QStringLiteral(")")));
    QVERIFY(alerts.alerts.isEmpty());  // queued, not shown inside the call
    running.scheduler.runPending();
    QCOMPARE(alerts.titles(), QStringList{QStringLiteral("Quillora is Already Running")});
    QCOMPARE(alerts.alerts.first().buttons, (QStringList{QStringLiteral("Open Settings"), QStringLiteral("OK")}));
    QCOMPARE(alerts.alerts.first().style, AlertRequest::Style::informational);

    second.releaseLock();
    QCOMPARE(read(running.first.lockFilePath()), kPid.toUtf8());
  }

  void aTerminatingCopyDropsItsQueuedAlert() {
    RunningCopy running;
    RecordingAlertPresenter alerts(1);
    SingleInstanceManager second(running.dir.path(), running.scheduler);
    QVERIFY(!second.acquireLock());
    second.setTerminating();
    running.scheduler.runPending();
    QVERIFY(alerts.alerts.isEmpty());
  }

  void leftoversDoNotStopTheStart_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expectedLine");
    QTest::newRow("garbage") << QByteArray("abc")
                             << QStringLiteral("🔒 SingleInstanceManager: Took over a lock file no running copy held (it said \"abc\")");
    QTest::newRow("dead pid") << QByteArray("2147483646")
                              << QStringLiteral("🔒 SingleInstanceManager: Took over a lock file no running copy held (it said \"2147483646\")");
    QTest::newRow("symlink") << QByteArray()
                             << QStringLiteral("⚠️ Failed to acquire lock: the lock file is a symbolic link, which is never followed");
  }
  void leftoversDoNotStopTheStart() {
    QFETCH(QByteArray, content);
    QFETCH(QString, expectedLine);
    QTemporaryDir dir;
    TestScheduler scheduler;
    SingleInstanceManager manager(dir.path(), scheduler);
    const QString userFile = dir.filePath(QStringLiteral("my notes.txt"));
    if (content.isEmpty()) {
      QFile f(userFile);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("precious");
      f.close();
      QVERIFY(QFile::link(userFile, manager.lockFilePath()));
    } else {
      QFile f(manager.lockFilePath());
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(content);
    }
    LogCapture log;
    QVERIFY(manager.acquireLock());
    QVERIFY2(log.hasLine(expectedLine), qPrintable(log.lines().join(QLatin1Char('\n'))));
    QCOMPARE(read(manager.lockFilePath()), kPid.toUtf8());
    if (content.isEmpty()) {
      QVERIFY(log.hasLine(QStringLiteral("✅ Single instance lock acquired after cleanup")));
      QCOMPARE(read(userFile), QByteArray("precious"));
    }
  }

  void anUnopenableLockFailsAfterOneCleanup() {
    QTemporaryDir dir;
    TestScheduler scheduler;
    SingleInstanceManager manager(dir.path(), scheduler);
    QVERIFY(QDir().mkpath(manager.lockFilePath() + QStringLiteral("/inside")));  // a folder cannot be the lock
    LogCapture log;
    QVERIFY(!manager.acquireLock());
    QCOMPARE(log.count(QStringLiteral("⚠️ Failed to acquire lock: ")), 1);
    QCOMPARE(log.count(QStringLiteral("❌ Failed to acquire lock after cleanup: ")), 1);
    QVERIFY(QFileInfo(manager.lockFilePath() + QStringLiteral("/inside")).isDir());
  }

  void onlyTheHolderRemovesTheLockFile() {
    RunningCopy running;
    SingleInstanceManager& holder = running.first;
    SingleInstanceManager other(running.dir.path(), running.scheduler);
    LogCapture log;
    other.releaseLock();
    QVERIFY(QFile::exists(holder.lockFilePath()));
    holder.releaseLock();
    holder.releaseLock();
    QVERIFY(!QFile::exists(holder.lockFilePath()));
    QCOMPARE(log.count(QStringLiteral("🔓 Single instance lock released")), 3);
  }

  void theHolderHearsASecondCopy() {
    RunningCopy running;
    QSignalSpy spy(&running.first, &SingleInstanceManager::handOffReceived);
    SingleInstanceManager second(running.dir.path(), running.scheduler);
    QFuture<bool> sent = QtConcurrent::run(
        [&] { return second.bringExistingInstanceToFront({QUrl(QStringLiteral("quillora://signin?code=7"))}); });
    QTRY_COMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().value<QList<QUrl>>(), QList<QUrl>{QUrl(QStringLiteral("quillora://signin?code=7"))});
    QTRY_VERIFY(sent.isFinished());
    QVERIFY(sent.result());
  }
};

QUILLORA_TEST_MAIN(SingleInstanceManagerTest)
#include "test_single_instance_manager.moc"
