#include "platform/testing/test_registry.h"
#include "history/capture_history_output_directory_watcher.h"
#include "history/log_manager.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/trash.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_scheduler.h"
#include "fixtures/history_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QImage>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>

namespace {
using Type = LogManager::EventType;

QStringList recordNames(const QList<LogManager::LogEvent>& events) {
  QStringList names;
  for (const auto& e : events) names << e.fileName;
  return names;
}

// Waits for the next applied run (the result comes back through the main event loop).
bool waitForRun(LogManager& manager, QSignalSpy& finished, int runs = 1) {
  return QTest::qWaitFor([&] { return finished.count() >= runs && !manager.isReconcilingCaptureHistory(); }, 5000);
}
// Another program saves over the capture the usual way: a new file renamed into place.
bool outsideSave(const QString& shot) {
  QProcess convert;
  convert.setStandardInputFile(QProcess::nullDevice());
  const QString staged = QFileInfo(shot).absolutePath() + "/t";
  convert.start(QStringLiteral("/usr/bin/convert"), {shot, QStringLiteral("-negate"), QStringLiteral("PNG:") + staged});
  if (!convert.waitForFinished(30000) || convert.exitCode() != 0) return false;
  return std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(shot).constData()) == 0;
}
bool renameFile(const QString& from, const QString& to) {
  return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A new start of the application: its first run is the one after the output folder is ready.
bool restart(std::unique_ptr<LogManager>& manager, const HistoryFixture& f) {
  manager->flushWrites();
  manager.reset();
  manager = std::make_unique<LogManager>(f.store, f.access(), Scheduler::main());
  QSignalSpy finished(manager.get(), &LogManager::isReconcilingChanged);
  manager->finishInitializationAfterOutputAccess();
  return waitForRun(*manager, finished);
}

QByteArray contentsOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every record kept, each found at a file whose size it records.
QString unkeptRecords(LogManager& manager, int expected) {
  QStringList problems;
  if (manager.events().size() != expected)
    problems << QStringLiteral("%1 of %2 kept: %3").arg(manager.events().size()).arg(expected).arg(recordNames(manager.events()).join(", "));
  for (const auto& event : manager.events()) {
    const std::optional<QString> path = manager.resolvedFileURL(event);
    if (!path) problems << event.fileName + " not found";
    else if (QFileInfo(*path).size() != event.fileSize)
      problems << QStringLiteral("%1: %2 recorded, %3 on disk").arg(event.fileName).arg(event.fileSize).arg(QFileInfo(*path).size());
  }
  return problems.join("; ");
}

QString writePicture(const QString& path, int seed) {
  QImage picture(64 + seed, 48, QImage::Format_RGB32);
  picture.fill(QColor(30 + 20 * seed, 140, 220 - 15 * seed));
  return picture.save(path, "PNG") ? path : QString();
}
// Five captures in the fixture's captures folder.
QStringList fivePictures(const HistoryFixture& f) {
  QStringList files;
  for (int i = 0; i < 5; ++i) files << writePicture(f.captures + QStringLiteral("/Shot %1.png").arg(i), i);
  return files;
}

// The folder watcher of the running application, over the fixture's history.
std::unique_ptr<CaptureHistoryOutputDirectoryWatcher> watcherOver(LogManager& manager, const HistoryFixture& f,
                                                                  NotificationCenter& center) {
  CaptureHistoryOutputDirectoryWatcher::Environment env;
  env.center = &center;
  env.isAccessReady = [] { return true; };
  env.isConfiguredOutputDirectoryProbeSafe = [] { return true; };
  env.resolvedOutputDirectory = [folder = f.captures] { return folder; };
  env.isProbeSafePath = [](const QString&) { return true; };
  env.failedWatchPath = [] { return std::optional<QString>(); };
  env.clearFailedWatchPath = [] {};
  env.noteWatchOpenFailure = [](const QString&) {};
  env.requestForcedReconcile = [&manager] { manager.requestReconcile(true); };
  env.followedFolders = [&manager] { return manager.recordFolders(); };
  env.observeFollowedFolders = [&manager](std::function<void()> changed) {
    QObject::connect(&manager, &HistoryFileStore::eventsChanged, &manager, std::move(changed));
  };
  env.holdsRecord = [&manager](const QString& path) { return manager.holdsRecordAt(path); };
  env.followRename = [&manager](const QString& from, const QString& to) { manager.followRename(from, to); };
  env.offerCatchUp = [&manager](std::function<void()> catchUp) { manager.setFolderCatchUp(std::move(catchUp)); };
  auto watcher = std::make_unique<CaptureHistoryOutputDirectoryWatcher>(env);
  watcher->start();
  return watcher;
}

// Nothing left for the history to do: no event waits in the watcher, no run is under way.
bool settled(LogManager& manager) {
  QTest::qWait(CaptureHistoryOutputDirectoryWatcher::debounceMs + 150);
  return QTest::qWaitFor([&] { return !manager.isReconciling(); }, 5000);
}
}  // namespace

class LogManagerReconcileTest : public QObject {
  Q_OBJECT
 private slots:
  void followsRenamesTrashAndDeletion() {
    HistoryFixture f;
    const QString a = f.write("a.png", "aaaa");
    const QString b = f.write("b.png", "bb");
    const QString c = f.write("c.png", "c");
    LogManager manager(f.store, f.access(), Scheduler::main());
    for (const QString& path : {a, b, c}) manager.addEvent(path, Type::screenshot);
    const QList<LogManager::LogEvent> before = manager.events();
    QSignalSpy finished(&manager, &LogManager::isReconcilingChanged);

    QVERIFY(QFile::rename(a, f.captures + "/Renamed.png"));
    QString trashed;
    QVERIFY(Trash::moveToTrash(b, &trashed));
    QVERIFY(QFile::remove(c));
    LogCapture log;
    manager.finishInitializationAfterOutputAccess();
    QVERIFY(log.hasLine("[QuilloraTCC] LogManager.finishInitializationAfterOutputAccess eventCount=3"));
    QVERIFY(waitForRun(manager, finished, 2));
    QVERIFY(log.hasLine("[QuilloraTCC] LogManager.reconcileEvents begin count=3"));
    QVERIFY(log.hasLine("[QuilloraTCC] LogManager.reconcileEvents end kept=2 changed=true"));

    QCOMPARE(manager.events().size(), 2);
    const LogManager::LogEvent renamed = manager.events()[0];
    QCOMPARE(renamed.id, before[0].id);
    QCOMPARE(renamed.date, before[0].date);
    QCOMPARE(renamed.fileName, "Renamed.png");
    const LogManager::LogEvent inTrash = manager.events()[1];
    QCOMPARE(inTrash.saveLocation, QFileInfo(trashed).absolutePath());
    QVERIFY(!manager.isFileAvailable(inTrash));
    manager.flushWrites();
    const QJsonArray stored = QJsonDocument::fromJson(HistoryFixture::read(f.store)).array();
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored[0].toObject()["fileName"].toString(), "Renamed.png");

    // Nothing moved since: the next run changes nothing and writes nothing.
    QFile::remove(f.store);
    manager.requestReconcile(true);
    QVERIFY(waitForRun(manager, finished, 4));
    manager.flushWrites();
    QVERIFY(log.hasLine("[QuilloraTCC] LogManager.reconcileEvents end kept=2 changed=false"));
    QVERIFY(!QFile::exists(f.store));
  }

  void grownFilesAndRecordsWithoutBookmark() {
    HistoryFixture f;
    const QString a = f.write("a.png", "a");
    const QString b = f.write("b.png", "b");
    // b's record has no bookmark, as records of files that could not be referenced.
    LogManager::LogEvent plain{"B621E1F8-C36C-495A-93FC-0C247A3E6E5F", Type::screenshot, "b.png", f.captures,
                               QDateTime::currentDateTimeUtc(), 1, {}};
    const LogManager::ReconcileResult unchanged = LogManager::reconcileEvents({plain}, f.access(), f.captures);
    QVERIFY(!unchanged.changed);
    QCOMPARE(unchanged.outcomes[0].result, std::optional<LogManager::LogEvent>(plain));

    LogManager manager(f.store, f.access(), Scheduler::main());
    manager.addEvent(a, Type::screenshot);
    QFile grow(a);
    QVERIFY(grow.open(QIODevice::Append));
    grow.write("more");
    grow.close();
    const auto grown = LogManager::reconcileEvents(manager.events(), f.access(), f.captures);
    QVERIFY(grown.changed);
    QCOMPARE(grown.outcomes[0].result->fileSize, 5);

    // Without a bookmark a moved file is not followed, and nothing tells that it is gone: the
    // record waits, unavailable.
    QVERIFY(QDir().mkpath(f.captures + "/sub"));
    QVERIFY(QFile::rename(b, f.captures + "/sub/b.png"));
    const auto moved = LogManager::reconcileEvents({plain}, f.access(), f.captures);
    QVERIFY(!moved.changed);
    QCOMPARE(moved.outcomes[0].result, std::optional<LogManager::LogEvent>(plain));
    QVERIFY(!moved.outcomes[0].resolvedPath);
  }

  // A record goes only when its file is known to be gone; a folder that is away, or another one
  // in its place, keeps its records until the file is back; moves into subfolders and back are
  // followed.
  void aRecordGoesOnlyWhenItsFileIsKnownGone() {
    HistoryFixture f;
    const QString external = f.home.filePath("External");
    const QString away = f.write("away.png", "a", external);
    const QString replaced = f.write("replaced.png", "r", f.home.filePath("Replaced"));
    const QString deleted = f.write("deleted.png", "d");
    const QString moving = f.write("moving.png", "m");
    const QString trashed = f.write("trashed.png", "t");
    LogManager manager(f.store, f.access(), Scheduler::main());
    for (const QString& path : {away, replaced, deleted, moving, trashed}) QVERIFY(manager.addEvent(path, Type::screenshot));
    QSignalSpy finished(&manager, &LogManager::isReconcilingChanged);
    manager.finishInitializationAfterOutputAccess();
    QVERIFY(waitForRun(manager, finished));
    int runs = 2;
    const auto run = [&] {
      runs += 2;
      manager.requestReconcile(true);
      return waitForRun(manager, finished, runs);
    };

    QVERIFY(QDir().rename(external, external + "-unmounted"));
    QVERIFY(QDir(f.home.filePath("Replaced")).removeRecursively());
    QVERIFY(QDir().mkpath(f.home.filePath("Replaced")));  // an empty folder of the same name
    QVERIFY(QFile::remove(deleted));
    QVERIFY(QDir().mkpath(f.captures + "/2026/May"));
    QVERIFY(QFile::rename(moving, f.captures + "/2026/May/moving.png"));
    QString inTrash;
    QVERIFY(Trash::moveToTrash(trashed, &inTrash));
    QVERIFY(run());
    QCOMPARE(recordNames(manager.events()), (QStringList{"away.png", "replaced.png", "moving.png", "trashed.png"}));
    QCOMPARE(recordNames(manager.availableEvents()), (QStringList{"moving.png"}));
    QCOMPARE(manager.events()[2].saveLocation, f.captures + "/2026/May");

    // Back where they were: found again. The Trash emptied: that record goes.
    QVERIFY(QDir().rename(external + "-unmounted", external));
    QVERIFY(QFile::rename(f.captures + "/2026/May/moving.png", moving));
    QVERIFY(QFile::remove(inTrash));
    QVERIFY(run());
    QCOMPARE(recordNames(manager.events()), (QStringList{"away.png", "replaced.png", "moving.png"}));
    QCOMPARE(manager.events()[2].saveLocation, f.captures);
    QStringList available = recordNames(manager.availableEvents());
    available.sort();
    QCOMPARE(available, (QStringList{"away.png", "moving.png"}));
  }

  void privateAndMissingFoldersKeepTheirRecords() {
    HistoryFixture f;
    const QString secretFolder = f.home.filePath("Documents");
    const QString secret = f.write("s.png", "s", secretFolder);
    const QString away = f.write("x.png", "x", f.home.filePath("External"));
    LogManager manager(f.store, f.access(), Scheduler::main());
    manager.addEvent(secret, Type::screenshot);
    manager.addEvent(away, Type::screenshot);
    f.privateFolders->insert(secretFolder);
    QVERIFY(QDir(f.home.filePath("External")).removeRecursively());
    LogCapture log;
    const auto result = LogManager::reconcileEvents(manager.events(), f.access(), f.captures);
    QVERIFY(!result.changed);
    QCOMPARE(result.outcomes.size(), 2);
    QVERIFY(result.outcomes[0].result && result.outcomes[1].result);
    QVERIFY(log.hasLine("[QuilloraTCC] LogManager skip capture history entry in protected folder without scope path=" +
                        secret));
  }

  // A record added while a run checks its copy, and one rewritten meanwhile, survive the apply.
  void changesDuringARunSurviveItsApply() {
    HistoryFixture f;
    const QString a = f.write("a.png");
    const QString b = f.write("b.png");
    LogManager manager(f.store, f.access(), Scheduler::main());
    manager.addEvent(a, Type::screenshot);
    manager.addEvent(b, Type::screenshot);
    QVERIFY(QFile::remove(a));  // the run will drop a's record
    auto entered = std::make_shared<QSemaphore>();
    auto release = std::make_shared<QSemaphore>();
    manager.setBeforeReconcileHookForTesting([entered, release] {
      entered->release();
      release->acquire();
    });
    QSignalSpy finished(&manager, &LogManager::isReconcilingChanged);
    manager.finishInitializationAfterOutputAccess();
    QVERIFY(QTest::qWaitFor([&] { return entered->tryAcquire(); }, 5000));

    const QString c = f.write("c.png");
    manager.addEvent(c, Type::recording);
    const QString bRenamed = f.captures + "/b2.png";
    QVERIFY(QFile::rename(b, bRenamed));
    const LogManager::LogEvent bRecord = manager.events()[1];
    QCOMPARE(bRecord.fileName, "b.png");
    QVERIFY(!manager.updateEntry(bRenamed, bRecord.id, bRecord.type, bRecord.date));
    release->release();
    QVERIFY(waitForRun(manager, finished, 2));

    QStringList names;
    for (const auto& e : manager.events()) names << e.fileName;
    QCOMPARE(names, (QStringList{"b2.png", "c.png"}));
  }

  void requestsAreThrottledAndFolded() {
    HistoryFixture f;
    f.write("a.png");
    TestScheduler scheduler;
    LogManager manager(f.store, f.access(), scheduler);
    manager.addEvent(f.captures + "/a.png", Type::screenshot);
    QSignalSpy finished(&manager, &LogManager::isReconcilingChanged);
    LogCapture log;
    const auto runs = [&] { return log.count("LogManager.reconcileEvents end"); };

    // Before start-up finishes only forced requests run.
    manager.requestReconcile(false);
    scheduler.runPending();
    QCOMPARE(finished.count(), 0);
    manager.requestReconcile(true);
    scheduler.runPending();
    QVERIFY(waitForRun(manager, finished, 2));
    QCOMPARE(runs(), 1);

    // Three forced requests during a run: exactly one more run after it.
    manager.setBeforeReconcileHookForTesting([] { QThread::msleep(100); });
    manager.requestReconcile(true);
    scheduler.runPending();
    for (int i = 0; i < 3; ++i) manager.requestReconcile(true);
    scheduler.runPending();
    QTRY_COMPARE_WITH_TIMEOUT(runs(), 3, 5000);
    QVERIFY(waitForRun(manager, finished, 4));
    QTest::qWait(300);
    QCOMPARE(runs(), 3);
    manager.setBeforeReconcileHookForTesting({});

    // Unforced: dropped 10 s after the last run, honoured 30 s after it (start-up wait still on).
    manager.finishInitializationAfterOutputAccess();
    scheduler.runPending();
    QTRY_COMPARE_WITH_TIMEOUT(runs(), 4, 5000);
    QVERIFY(QTest::qWaitFor([&] { return !manager.isReconcilingCaptureHistory(); }, 5000));
    scheduler.advance(10000);
    manager.requestReconcile(false);
    scheduler.runPending();
    QTest::qWait(100);
    QCOMPARE(runs(), 4);
    scheduler.advance(20000);
    manager.requestReconcile(false);
    scheduler.runPending();
    QTRY_COMPARE_WITH_TIMEOUT(runs(), 5, 5000);
  }

  // Another editor saves over a capture the usual way (a new file renamed into place): its
  // record takes the new file and its size, and follows it through a later rename.
  void anOutsideSaveIsFollowedThroughALaterRename() {
    HistoryFixture f;
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(30, 140, 220));
    const QString shot = f.captures + "/Shot.png";
    QVERIFY(picture.save(shot, "PNG"));
    const QString other = f.write("Other.png", "other");
    LogManager manager(f.store, f.access(), Scheduler::main());
    QVERIFY(manager.addEvent(shot, Type::screenshot));
    QVERIFY(manager.addEvent(other, Type::screenshot));
    manager.finishInitializationAfterOutputAccess();
    QVERIFY(HistoryFixture::reconcileOnce(manager));

    QProcess convert;
    convert.setStandardInputFile(QProcess::nullDevice());
    convert.start(QStringLiteral("/usr/bin/convert"), {shot, QStringLiteral("-negate"), QStringLiteral("-define"),
                                                       QStringLiteral("png:compression-level=0"),
                                                       QStringLiteral("PNG:") + f.captures + "/t"});
    QVERIFY(convert.waitForFinished(30000));
    QCOMPARE(convert.exitCode(), 0);
    QVERIFY(std::rename(QFile::encodeName(f.captures + "/t").constData(), QFile::encodeName(shot).constData()) == 0);
    QVERIFY(HistoryFixture::reconcileOnce(manager));
    QCOMPARE(manager.events()[0].fileSize, QFileInfo(shot).size());

    const QString renamed = f.captures + "/Renamed.png";
    QVERIFY(QFile::rename(shot, renamed));
    QVERIFY(HistoryFixture::reconcileOnce(manager));
    QCOMPARE(recordNames(manager.events()), (QStringList{"Renamed.png", "Other.png"}));
    QCOMPARE(manager.events()[0].fileSize, QFileInfo(renamed).size());
    QCOMPARE(manager.resolvedFileURL(manager.events()[0]), std::optional<QString>(renamed));
  }

  // An outside save that a run saw at the record's own path, then a rename, ten times each: with
  // the application stopped between the steps, while it runs, and in ~/Documents after the record
  // followed the file there. Each step is proven (the same path, then the same file), so every
  // record is kept.
  void anOutsideSaveSeenBeforeARenameKeepsTheRecord_data() {
    QTest::addColumn<QString>("door");
    QTest::newRow("stopped") << "stopped";
    QTest::newRow("running") << "running";
    QTest::newRow("followed to Documents") << "documents";
  }
  void anOutsideSaveSeenBeforeARenameKeepsTheRecord() {
    QFETCH(QString, door);
    HistoryFixture f;
    const QString documents = f.home.filePath("Documents");
    QVERIFY(QDir().mkpath(documents));
    QStringList files = fivePictures(f);
    auto manager = std::make_unique<LogManager>(f.store, f.access(), Scheduler::main());
    QStringList ids;
    for (const QString& path : files) {
      const auto added = manager->addEvent(path, Type::screenshot);
      QVERIFY(added);
      ids << added->id;
    }
    const auto fileOf = [&](const QString& id) -> std::optional<QString> {
      for (const auto& event : manager->events())
        if (event.id == id) return manager->resolvedFileURL(event);
      return std::nullopt;
    };
    const auto run = [&] { return door == "stopped" ? restart(manager, f) : HistoryFixture::reconcileOnce(*manager); };
    QVERIFY(run());

    for (int round = 0; round < 10; ++round) {
      const int k = round % 5;
      QString& shot = files[k];
      if (door == "documents") {
        // Moved to the other folder first, and followed there.
        const QString folder = QFileInfo(shot).absolutePath() == documents ? f.captures : documents;
        const QString moved = folder + "/" + QFileInfo(shot).fileName();
        QVERIFY(QFile::rename(shot, moved));
        shot = moved;
        QVERIFY(HistoryFixture::reconcileOnce(*manager));
        QVERIFY2(unkeptRecords(*manager, 5).isEmpty(), qPrintable(unkeptRecords(*manager, 5)));
      }
      QVERIFY(outsideSave(shot));
      QVERIFY(run());
      const QString renamed = QFileInfo(shot).absolutePath() + QStringLiteral("/Renamed %1.png").arg(round);
      QVERIFY(renameFile(shot, renamed));
      shot = renamed;
      QVERIFY(run());
      const QString problems = unkeptRecords(*manager, 5);
      QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(problems)));
      QCOMPARE(fileOf(ids[k]), std::optional<QString>(renamed));
    }
  }

  // While the application runs, the folder's own rename events follow a record through any
  // rename, even of a file another program saved over just before (no run between the two, so
  // nothing else could prove it is the same file), in the output folder and in a folder the
  // history followed files into; and a file written over in place has its new size recorded.
  // A capture saved over and renamed while a run looks at the folder: the run cannot find it
  // (neither its name nor the file it knew is there), but the folder's rename event, not yet
  // read when the run's result comes back, says where it went; the record follows it.
  void aRenameMadeWhileARunLooksIsFollowed() {
    HistoryFixture f;
    const QString shot = writePicture(f.captures + "/Shot.png", 1);
    LogManager manager(f.store, f.access(), Scheduler::main());
    QVERIFY(manager.addEvent(shot, Type::screenshot));
    manager.finishInitializationAfterOutputAccess();
    QVERIFY(HistoryFixture::reconcileOnce(manager));
    NotificationCenter center;
    LogCapture log;
    const auto watcher = watcherOver(manager, f, center);
    QTRY_VERIFY(log.contains(QStringLiteral("[QuilloraTCC] CaptureHistoryOutputDirectoryWatcher watching path=") + f.captures));
    auto entered = std::make_shared<QSemaphore>();
    auto release = std::make_shared<QSemaphore>();
    manager.setBeforeReconcileHookForTesting([entered, release] {
      entered->release();
      release->acquire();
    });
    QSignalSpy finished(&manager, &LogManager::isReconcilingChanged);
    manager.requestReconcile(true);
    QVERIFY(QTest::qWaitFor([&] { return entered->tryAcquire(); }, 5000));
    manager.setBeforeReconcileHookForTesting({});  // the runs after it go on at once
    // Nothing on this thread runs from here until the run is done looking: the watch reads no event.
    QVERIFY(outsideSave(shot));
    const QString renamed = f.captures + "/Renamed.png";
    QVERIFY(renameFile(shot, renamed));
    release->release();
    QTest::qSleep(500);  // the run's result and the folder's events both wait for this thread
    QVERIFY(waitForRun(manager, finished, 2));
    QVERIFY(settled(manager));
    QCOMPARE(unkeptRecords(manager, 1), QString());
    QCOMPARE(manager.events().first().fileName, QStringLiteral("Renamed.png"));
  }

  void aRenameSeenAsItHappensIsFollowed_data() {
    QTest::addColumn<QString>("door");
    QTest::newRow("output folder") << "output";
    QTest::newRow("followed to Documents") << "documents";
    QTest::newRow("written over in place") << "rewrite";
    QTest::newRow("recreated folder") << "recreated";
    QTest::newRow("across folders") << "across";
  }
  void aRenameSeenAsItHappensIsFollowed() {
    QFETCH(QString, door);
    HistoryFixture f;
    const QString documents = f.home.filePath("Documents");
    QVERIFY(QDir().mkpath(documents));
    QStringList files = fivePictures(f);
    LogManager manager(f.store, f.access(), Scheduler::main());
    for (const QString& path : files) QVERIFY(manager.addEvent(path, Type::screenshot));
    manager.finishInitializationAfterOutputAccess();
    QVERIFY(HistoryFixture::reconcileOnce(manager));
    NotificationCenter center;
    LogCapture log;
    const auto watcher = watcherOver(manager, f, center);
    const QString watching = QStringLiteral("[QuilloraTCC] CaptureHistoryOutputDirectoryWatcher watching path=") + f.captures;
    QTRY_VERIFY(log.contains(watching));
    if (door != "output" && door != "rewrite") {
      for (QString& shot : files) {
        const QString moved = documents + "/" + QFileInfo(shot).fileName();
        QVERIFY(renameFile(shot, moved));
        shot = moved;
      }
      QVERIFY(settled(manager));
      QCOMPARE(unkeptRecords(manager, 5), QString());
      // The watch is added there.
      QTRY_VERIFY_WITH_TIMEOUT(log.count(watching) == 2, 3000);
      if (door == "recreated") {
        // The folder moved away and a new one made under its name, as a sync tool does: the
        // new one is watched.
        QVERIFY(renameFile(documents, documents + ".tmp"));
        QVERIFY(QDir().mkpath(documents));
        for (const QString& shot : files) QVERIFY(renameFile(documents + ".tmp/" + QFileInfo(shot).fileName(), shot));
        QVERIFY(QDir().rmdir(documents + ".tmp"));
        QVERIFY(settled(manager));
        QCOMPARE(unkeptRecords(manager, 5), QString());
      }
    }
    for (int round = 0; round < 10; ++round) {
      QString& shot = files[round % 5];
      if (door == "rewrite") {
        // As cp does: the same file truncated and written anew, larger.
        QFile file(shot);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(QByteArray(40000 + 1000 * round, 'x')) > 0);
        file.close();
      } else if (door == "across") {
        // Back and forth between the two folders.
        const QString renamed = (shot.startsWith(documents) ? f.captures : documents) + QStringLiteral("/Renamed %1.png").arg(round);
        QVERIFY(renameFile(shot, renamed));
        shot = renamed;
      } else {
        QVERIFY(outsideSave(shot));
        const QString renamed = QFileInfo(shot).absolutePath() + QStringLiteral("/Renamed %1.png").arg(round);
        QVERIFY(renameFile(shot, renamed));
        shot = renamed;
      }
      QVERIFY(settled(manager));
      const QString problems = unkeptRecords(manager, 5);
      QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(problems)));
    }
    QStringList names = recordNames(manager.events());
    QStringList expected;
    for (const QString& shot : files) expected << QFileInfo(shot).fileName();
    names.sort();
    expected.sort();
    QCOMPARE(names, expected);
  }

  // A capture's file gone while another file of its type appeared in its folder (a new one, an
  // old one whose attributes changed, or the capture saved over and renamed before any run saw
  // it): nothing proves that file is the capture, so the record goes and the file is left alone,
  // whether the application ran meanwhile or was stopped.
  void aGoneRecordTakesNoFileItCannotProve_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("stopped");
    for (const bool stopped : {false, true}) {
      const char* when = stopped ? "stopped" : "running";
      QTest::newRow(qPrintable(QStringLiteral("deleted, a new file: %1").arg(when))) << "new" << stopped;
      QTest::newRow(qPrintable(QStringLiteral("deleted, an old file chmodded: %1").arg(when))) << "chmod" << stopped;
      QTest::newRow(qPrintable(QStringLiteral("saved over and renamed at once: %1").arg(when))) << "save" << stopped;
    }
  }
  void aGoneRecordTakesNoFileItCannotProve() {
    QFETCH(QString, change);
    QFETCH(bool, stopped);
    HistoryFixture f;
    const QString old = writePicture(f.captures + "/old-private.png", 4);
    QVERIFY(!old.isEmpty());
    // The user's file is older than any check of recent changes would look at.
    QTest::qWait(1100);
    const QString shot = writePicture(f.captures + "/Screenshot.png", 1);
    auto manager = std::make_unique<LogManager>(f.store, f.access(), Scheduler::main());
    QVERIFY(manager->addEvent(shot, Type::screenshot));
    QVERIFY(HistoryFixture::reconcileOnce(*manager));
    QCOMPARE(manager->events().size(), 1);
    if (stopped) {
      manager->flushWrites();
      manager.reset();
    }
    // Past any slack a check of recent changes could allow.
    QTest::qWait(1100);

    QString foreign;
    if (change == "new") {
      QVERIFY(QFile::remove(shot));
      foreign = writePicture(f.captures + "/bank-statement.png", 2);
    } else if (change == "chmod") {
      QVERIFY(QFile::remove(shot));
      foreign = old;
      QVERIFY(QFile::setPermissions(old, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    } else {
      foreign = f.captures + "/Renamed.png";
      QVERIFY(outsideSave(shot));
      QVERIFY(renameFile(shot, foreign));
    }
    QVERIFY(!foreign.isEmpty());
    const QByteArray bytes = contentsOf(foreign);
    const QFileDevice::Permissions permissions = QFile::permissions(foreign);

    if (stopped) {
      manager = std::make_unique<LogManager>(f.store, f.access(), Scheduler::main());
      QSignalSpy finished(manager.get(), &LogManager::isReconcilingChanged);
      manager->finishInitializationAfterOutputAccess();
      QVERIFY(waitForRun(*manager, finished));
    } else {
      QVERIFY(HistoryFixture::reconcileOnce(*manager));
    }
    QCOMPARE(recordNames(manager->events()), QStringList());
    QCOMPARE(contentsOf(foreign), bytes);
    QCOMPARE(QFile::permissions(foreign), permissions);
    QVERIFY(QFile::exists(old));
    manager->flushWrites();
    QVERIFY(!HistoryFixture::read(f.store).contains(QFileInfo(foreign).fileName().toUtf8()));
  }

  // A capture deleted while two other files appeared in its folder: which one, if any, took its
  // place cannot be told, so the record goes and neither file is taken.
  void aGoneRecordTakesNoFileWhenItCannotTellWhich() {
    HistoryFixture f;
    const QString shot = writePicture(f.captures + "/Shot.png", 1);
    LogManager manager(f.store, f.access(), Scheduler::main());
    QVERIFY(manager.addEvent(shot, Type::screenshot));
    QVERIFY(HistoryFixture::reconcileOnce(manager));
    QVERIFY(QFile::remove(shot));
    QVERIFY(!writePicture(f.captures + "/Other 1.png", 2).isEmpty());
    QVERIFY(!writePicture(f.captures + "/Other 2.png", 3).isEmpty());
    QVERIFY(HistoryFixture::reconcileOnce(manager));
    QVERIFY(manager.events().isEmpty());
  }

  void storeRenameAndTrash() {
    HistoryFixture f;
    const QString a = f.write("a.png");
    const QString b = f.write("b.png");
    LogManager manager(f.store, f.access(), Scheduler::main());
    manager.addEvent(a, Type::screenshot);
    manager.addEvent(b, Type::screenshot);
    const LogManager::LogEvent record = manager.events()[0];
    const auto clash = manager.rename(record, "b");
    QVERIFY(!clash.ok());
    QCOMPARE(clash.error->description(), "A file named “b.png” already exists in this folder.");
    QVERIFY(QFile::exists(a));

    const auto renamed = manager.rename(record, "x/a:b");
    QVERIFY(renamed.ok());
    QCOMPARE(renamed.path, f.captures + "/a-b.png");
    QCOMPARE(manager.events()[0].fileName, "a-b.png");
    QCOMPARE(manager.events()[0].id, record.id);

    QSignalSpy finished(&manager, &LogManager::isReconcilingChanged);
    QVERIFY(!manager.moveToTrash(manager.events()[1]));
    QVERIFY(!QFile::exists(b));
    QVERIFY(waitForRun(manager, finished, 2));
    QVERIFY(Trash::isPathInTrash(manager.events()[1].saveLocation));
    const auto twice = manager.moveToTrash(manager.events()[1]);
    QVERIFY(twice);
    QCOMPARE(twice->description(), "The file could not be found on disk.");
  }
};

QUILLORA_TEST_MAIN(LogManagerReconcileTest)
#include "test_log_manager_reconcile.moc"
