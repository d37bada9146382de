#include "platform/testing/test_registry.h"
#include "notifications/notification_log_manager.h"

#include "platform/foundation/scheduler.h"
#include "platform/foundation/uuid.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_scheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

namespace {

constexpr double kReference = 978307200.0;

QJsonObject element(const QDateTime& when, const QString& title, const QString& type = QStringLiteral("success")) {
  QJsonObject o;
  o.insert(QStringLiteral("id"), Uuid::make());
  o.insert(QStringLiteral("type"), type);
  o.insert(QStringLiteral("title"), title);
  o.insert(QStringLiteral("message"), QStringLiteral("body of ") + title);
  o.insert(QStringLiteral("timestamp"), double(when.toMSecsSinceEpoch()) / 1000.0 - kReference);
  return o;
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QJsonArray readArray(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(f.readAll()).array();
}

QStringList titles(const QList<NotificationLogEntry>& entries) {
  QStringList t;
  for (const auto& e : entries) t.append(e.title);
  return t;
}

// Lets the background load finish and hands its result to the test scheduler.
bool waitLoaded(NotificationLogManager& manager, TestScheduler& scheduler) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 5000) {
    scheduler.runPending();
    if (!manager.isLoading()) return true;
    QThread::msleep(5);
  }
  return false;
}

}  // namespace

class NotificationLogManagerTest : public QObject {
  Q_OBJECT

 private slots:
  void additionIsStoredInTheFileFormat() {
    QTemporaryDir dir;
    TestScheduler scheduler;
    NotificationLogManager manager(dir.filePath(QStringLiteral("QuilloraLogs")), scheduler);
    QVERIFY(waitLoaded(manager, scheduler));

    manager.addEntry(QStringLiteral("Recording Not Saved"), QStringLiteral("Disk full"), LogEntryType::failure);
    scheduler.runPending();

    QCOMPARE(manager.entries().size(), 1);
    const QJsonArray stored = readArray(manager.logFilePath());
    QCOMPARE(stored.size(), 1);
    const QJsonObject o = stored.at(0).toObject();
    QCOMPARE(o.keys().size(), 5);
    QCOMPARE(o.value(QStringLiteral("type")).toString(), QStringLiteral("failure"));
    QCOMPARE(o.value(QStringLiteral("title")).toString(), QStringLiteral("Recording Not Saved"));
    QCOMPARE(o.value(QStringLiteral("message")).toString(), QStringLiteral("Disk full"));
    QVERIFY(Uuid::isValid(o.value(QStringLiteral("id")).toString()));
    QCOMPARE(o.value(QStringLiteral("id")).toString(), o.value(QStringLiteral("id")).toString().toUpper());
    // Seconds since 2001-01-01 UTC.
    QCOMPARE(o.value(QStringLiteral("timestamp")).toDouble(),
             double(scheduler.now().toMSecsSinceEpoch()) / 1000.0 - kReference);
  }

  void loadDropsOldEntriesAndCapsAt500() {
    QTemporaryDir dir;
    TestScheduler scheduler;
    const QDateTime now = scheduler.now();
    QJsonArray seeded;
    seeded.append(element(now.addDays(-31), QStringLiteral("too old")));
    for (int i = 0; i < 500; ++i) seeded.append(element(now.addSecs(-3600 + i), QStringLiteral("n%1").arg(i)));
    const QString folder = dir.filePath(QStringLiteral("QuilloraLogs"));
    QDir().mkpath(folder);
    writeFile(folder + QStringLiteral("/notifications.json"), QJsonDocument(seeded).toJson());

    NotificationLogManager manager(folder, scheduler);
    QVERIFY(waitLoaded(manager, scheduler));
    QCOMPARE(manager.entries().size(), 500);
    QVERIFY(!titles(manager.entries()).contains(QStringLiteral("too old")));
    const QJsonArray stored = readArray(manager.logFilePath());
    QCOMPARE(stored.size(), 500);
    QCOMPARE(stored.first().toObject().value(QStringLiteral("title")).toString(), QStringLiteral("n0"));

    // The 501st addition pushes the oldest out.
    manager.addEntry(QStringLiteral("newest"), QString(), LogEntryType::success);
    scheduler.runPending();
    QCOMPARE(manager.entries().size(), 500);
    QCOMPARE(manager.entries().first().title, QStringLiteral("n1"));
    QCOMPARE(manager.entries().last().title, QStringLiteral("newest"));
    QCOMPARE(readArray(manager.logFilePath()).size(), 500);
  }

  void thirtyDayBoundary() {
    QTemporaryDir dir;
    TestScheduler scheduler;
    const QDateTime now = scheduler.now();
    QJsonArray seeded;
    seeded.append(element(now.addSecs(-NotificationLogManager::maxAgeSeconds - 1), QStringLiteral("a second too old")));
    seeded.append(element(now.addSecs(-NotificationLogManager::maxAgeSeconds), QStringLiteral("exactly 30 days")));
    const QString folder = dir.filePath(QStringLiteral("logs"));
    QDir().mkpath(folder);
    writeFile(folder + QStringLiteral("/notifications.json"), QJsonDocument(seeded).toJson());

    NotificationLogManager manager(folder, scheduler);
    QVERIFY(waitLoaded(manager, scheduler));
    QCOMPARE(titles(manager.entries()), QStringList{QStringLiteral("exactly 30 days")});
  }

  void loadWithNothingToDropLeavesTheFileAlone() {
    QTemporaryDir dir;
    TestScheduler scheduler;
    QJsonArray seeded;
    seeded.append(element(scheduler.now().addSecs(-60), QStringLiteral("recent")));
    const QString folder = dir.filePath(QStringLiteral("logs"));
    QDir().mkpath(folder);
    const QByteArray indented = QJsonDocument(seeded).toJson(QJsonDocument::Indented);
    writeFile(folder + QStringLiteral("/notifications.json"), indented);

    NotificationLogManager manager(folder, scheduler);
    QVERIFY(waitLoaded(manager, scheduler));
    QCOMPARE(manager.entries().size(), 1);
    QFile f(manager.logFilePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), indented);
  }

  void unreadableElementIsSkippedNotTheWholeLog() {
    QTemporaryDir dir;
    TestScheduler scheduler;
    const QDateTime now = scheduler.now();
    QJsonArray seeded;
    seeded.append(element(now.addSecs(-30), QStringLiteral("first")));
    seeded.append(element(now.addSecs(-20), QStringLiteral("odd one"), QStringLiteral("warning")));
    seeded.append(element(now.addSecs(-10), QStringLiteral("last")));
    const QString folder = dir.filePath(QStringLiteral("logs"));
    QDir().mkpath(folder);
    writeFile(folder + QStringLiteral("/notifications.json"), QJsonDocument(seeded).toJson());

    LogCapture log;
    NotificationLogManager manager(folder, scheduler);
    QVERIFY(waitLoaded(manager, scheduler));
    QCOMPARE(titles(manager.entries()), (QStringList{QStringLiteral("first"), QStringLiteral("last")}));
    QVERIFY(log.contains(QStringLiteral("Skipped unreadable notification log entry 2 of 3")));

    manager.addEntry(QStringLiteral("next"), QString(), LogEntryType::success);
    scheduler.runPending();
    QCOMPARE(readArray(manager.logFilePath()).size(), 3);
  }

  // Kept aside before the next save; a log the user keeps elsewhere behind a link stays there.
  void damagedLogIsSetAsideNotOverwritten_data() {
    QTest::addColumn<bool>("behindALink");
    QTest::newRow("a file") << false;
    QTest::newRow("a link to a file elsewhere") << true;
  }
  void damagedLogIsSetAsideNotOverwritten() {
    QFETCH(bool, behindALink);
    QTemporaryDir dir;
    TestScheduler scheduler;
    const QString folder = dir.filePath(QStringLiteral("logs"));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/notifications.json");
    const QString elsewhere = dir.filePath(QStringLiteral("kept-notifications.json"));
    writeFile(behindALink ? elsewhere : path, QByteArray("{not json"));
    if (behindALink) QVERIFY(QFile::link(elsewhere, path));

    LogCapture log;
    NotificationLogManager manager(folder, scheduler);
    QVERIFY(waitLoaded(manager, scheduler));
    QVERIFY(log.contains(QStringLiteral("Failed to load notification logs: ")));
    QVERIFY(manager.entries().isEmpty());

    manager.addEntry(QStringLiteral("after"), QString(), LogEntryType::success);
    scheduler.runPending();
    QCOMPARE(readArray(manager.logFilePath()).size(), 1);
    QCOMPARE(QFileInfo(path).isSymLink(), behindALink);
    if (behindALink) QCOMPARE(readArray(elsewhere).size(), 1);
    const QStringList aside = QDir(folder).entryList({QStringLiteral("notifications.json.damaged-*")});
    QCOMPARE(aside.size(), 1);
    QVERIFY(!QFileInfo(QDir(folder).filePath(aside.first())).isSymLink());
    QFile kept(QDir(folder).filePath(aside.first()));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("{not json"));
  }

  void entryAddedWhileLoadingIsKept() {
    QTemporaryDir dir;
    TestScheduler scheduler;
    QJsonArray seeded;
    seeded.append(element(scheduler.now().addSecs(-60), QStringLiteral("stored")));
    const QString folder = dir.filePath(QStringLiteral("logs"));
    QDir().mkpath(folder);
    writeFile(folder + QStringLiteral("/notifications.json"), QJsonDocument(seeded).toJson());

    // Hold the load back until the addition has been applied.
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    QSemaphore gate;
    pool->start([&gate] { gate.acquire(); });

    NotificationLogManager manager(folder, scheduler);
    manager.addEntry(QStringLiteral("early"), QString(), LogEntryType::success);
    scheduler.runPending();
    QVERIFY(manager.isLoading());
    QCOMPARE(titles(manager.entries()), QStringList{QStringLiteral("early")});
    QCOMPARE(readArray(folder + QStringLiteral("/notifications.json")).size(), 1);  // not saved over yet

    gate.release();
    QVERIFY(waitLoaded(manager, scheduler));
    pool->setMaxThreadCount(threads);
    QCOMPARE(titles(manager.entries()), (QStringList{QStringLiteral("stored"), QStringLiteral("early")}));
    QCOMPARE(readArray(manager.logFilePath()).size(), 2);
  }

  void additionsFromAnotherThreadArriveOnTheMainThread() {
    QTemporaryDir dir;
    NotificationLogManager manager(dir.path(), Scheduler::main());
    QTRY_VERIFY(!manager.isLoading());
    QThread* worker = QThread::create([&manager] {
      manager.addEntry(QStringLiteral("from worker"), QString(), LogEntryType::error);
    });
    worker->start();
    worker->wait();
    delete worker;
    QTRY_COMPARE(manager.entries().size(), 1);
    QCOMPARE(manager.entries().first().type, LogEntryType::error);
  }
};

QUILLORA_TEST_MAIN(NotificationLogManagerTest)
#include "test_notification_log_manager.moc"
