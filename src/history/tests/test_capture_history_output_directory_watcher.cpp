#include "platform/testing/test_registry.h"
#include "history/capture_history_output_directory_watcher.h"
#include "platform/foundation/notification_center.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>
#include <atomic>
#include <cstdio>
#include <fcntl.h>

namespace {

// A watcher over real folders and inotify; the folder access and the history store are doubles.
struct WatcherFixture {
  TestEnvironment::IsolatedHome home;
  NotificationCenter center;
  QString folder = home.filePath("Captures");
  std::atomic<bool> ready{true};
  std::atomic<int> requests{0};
  std::optional<QString> failed;
  QString output = folder;

  WatcherFixture() { QDir().mkpath(folder); }

  CaptureHistoryOutputDirectoryWatcher::Environment environment() {
    CaptureHistoryOutputDirectoryWatcher::Environment env;
    env.center = &center;
    env.isAccessReady = [this] { return ready.load(); };
    env.isConfiguredOutputDirectoryProbeSafe = [] { return true; };
    env.resolvedOutputDirectory = [this] { return output; };
    env.isProbeSafePath = [](const QString&) { return true; };
    env.failedWatchPath = [this] { return failed; };
    env.clearFailedWatchPath = [this] { failed.reset(); };
    env.noteWatchOpenFailure = [this](const QString& path) { failed = path; };
    env.requestForcedReconcile = [this] { ++requests; };
    return env;
  }

  void touch(const QString& name) {
    QFile f(QDir(folder).filePath(name));
    f.open(QIODevice::WriteOnly);
  }
};

const QString kTag = QStringLiteral("[QuilloraTCC] CaptureHistoryOutputDirectoryWatcher ");

}  // namespace

class CaptureHistoryOutputDirectoryWatcherTest : public QObject {
  Q_OBJECT
 private slots:
  void burstsOfChangesGiveOneRequest() {
    WatcherFixture f;
    f.touch("a.png");
    LogCapture log;
    CaptureHistoryOutputDirectoryWatcher watcher(f.environment());
    watcher.start();
    QTRY_VERIFY(log.hasLine(kTag + "watching path=" + f.folder));

    QVERIFY(QFile::rename(f.folder + "/a.png", f.folder + "/Renamed.png"));
    QTRY_COMPARE(f.requests.load(), 1);
    QCOMPARE(log.count(kTag + "schedule reconcile"), 1);

    // Five new files at once: one request, 0.2 s after the last.
    for (int i = 0; i < 5; ++i) f.touch(QStringLiteral("t%1.png").arg(i));
    QTRY_COMPARE(f.requests.load(), 2);
    QTest::qWait(400);
    QCOMPARE(f.requests.load(), 2);
    QCOMPARE(log.count(kTag + "schedule reconcile"), 2);

    // A file in a subfolder is not a change of the folder.
    QVERIFY(QDir().mkpath(f.folder + "/sub"));
    QTRY_COMPARE(f.requests.load(), 3);
    QTest::qWait(300);
    QFile nested(f.folder + "/sub/n.png");
    QVERIFY(nested.open(QIODevice::WriteOnly));
    nested.close();
    QTest::qWait(400);
    QCOMPARE(f.requests.load(), 3);

    QVERIFY(QFile::remove(f.folder + "/Renamed.png"));
    QTRY_COMPARE(f.requests.load(), 4);
  }

  // A rename of a file of the history is handed over with both names; a swap (how a safe save
  // puts its staged file in place) and a file given a hidden name rename nothing.
  void renamesOfTheHistorysFilesAreHandedOver() {
    WatcherFixture f;
    f.touch("Shot.png");
    f.touch(".Shot.staged.png");
    QList<QPair<QString, QString>> followed;
    auto env = f.environment();
    QString recorded = f.folder + "/Shot.png";
    env.holdsRecord = [&recorded](const QString& path) { return path == recorded; };
    env.followRename = [&](const QString& from, const QString& to) {
      followed.append({from, to});
      recorded = to;
    };
    LogCapture log;
    CaptureHistoryOutputDirectoryWatcher watcher(env);
    watcher.start();
    QTRY_VERIFY(log.hasLine(kTag + "watching path=" + f.folder));

    const QByteArray shot = QFile::encodeName(f.folder + "/Shot.png");
    const QByteArray staged = QFile::encodeName(f.folder + "/.Shot.staged.png");
    QCOMPARE(::renameat2(AT_FDCWD, staged.constData(), AT_FDCWD, shot.constData(), RENAME_EXCHANGE), 0);
    QVERIFY(QFile::rename(f.folder + "/Shot.png", f.folder + "/.hidden.png"));
    QTRY_VERIFY(f.requests.load() >= 1);
    QCOMPARE(followed, (QList<QPair<QString, QString>>{}));
    QVERIFY(QFile::rename(f.folder + "/.hidden.png", f.folder + "/Shot.png"));
    QVERIFY(QFile::rename(f.folder + "/Shot.png", f.folder + "/Renamed.png"));
    QTRY_COMPARE(followed, (QList<QPair<QString, QString>>{{f.folder + "/Shot.png", f.folder + "/Renamed.png"}}));
  }

  void waitsForAccessAndFollowsTheConfiguration() {
    WatcherFixture f;
    f.ready = false;
    LogCapture log;
    CaptureHistoryOutputDirectoryWatcher watcher(f.environment());
    watcher.start();
    QVERIFY(log.hasLine(kTag + "deferred until access ready"));
    QTest::qWait(150);
    QCOMPARE(watcher.watchedPath(), QString());
    f.ready = true;
    f.center.post("RecordingOutputDirectoryAccessDidBecomeReady");
    QTRY_COMPARE(watcher.watchedPath(), f.folder);

    // Another folder configured: the old watch goes, the new folder is watched.
    const QString other = f.home.filePath("Other");
    QDir().mkpath(other);
    f.output = other;
    f.center.post("RecordingConfigChanged");
    QTRY_VERIFY(log.hasLine(kTag + "watching path=" + other));
    QCOMPARE(watcher.watchedPath(), other);
    f.touch("old-folder.png");
    QTest::qWait(400);
    QCOMPARE(f.requests.load(), 0);

    // A folder that does not exist is not watched.
    f.output = f.home.filePath("Missing");
    f.center.post("RecordingConfigChanged");
    QTRY_VERIFY(log.hasLine(kTag + "not watching (missing, not a directory, or no access) path=" + f.output));
    QCOMPARE(watcher.watchedPath(), QString());
  }

  // Coming back to the application asks for one reconciliation, whatever the folder did.
  void becomingActiveAsksForAReconciliation() {
    if (QGuiApplication::applicationState() == Qt::ApplicationActive)
      QSKIP("the application is active already: no window of this test may have been activated before");
    WatcherFixture f;
    CaptureHistoryOutputDirectoryWatcher watcher(f.environment());
    watcher.start();
    QTRY_COMPARE(watcher.watchedPath(), f.folder);
    QTest::qWait(300);
    QCOMPARE(f.requests.load(), 0);
    QWindow window;
    window.show();
    window.requestActivate();
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::applicationState(), Qt::ApplicationActive, 3000);
    QTRY_COMPARE(f.requests.load(), 1);
    QTest::qWait(300);
    QCOMPARE(f.requests.load(), 1);
  }

  void aFolderThatCannotBeWatchedIsNotRetried() {
    WatcherFixture f;
    LogCapture log;
    f.failed = f.folder;  // as noted by an earlier failed open of the same path
    CaptureHistoryOutputDirectoryWatcher watcher(f.environment());
    watcher.start();
    QTest::qWait(200);
    QCOMPARE(watcher.watchedPath(), QString());
    QVERIFY(!log.contains("watching path="));
    f.center.post("RecordingConfigChanged");  // clears the failure: tried again
    QTRY_COMPARE(watcher.watchedPath(), f.folder);
  }
};

QUILLORA_TEST_MAIN(CaptureHistoryOutputDirectoryWatcherTest)
#include "test_capture_history_output_directory_watcher.moc"
