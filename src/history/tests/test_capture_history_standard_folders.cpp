#include "platform/testing/test_registry.h"
#include "history/capture_history_access.h"
#include "history/capture_history_output_directory_watcher.h"
#include "history/log_manager.h"
#include "history/tests/fixtures/history_fixture.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_environment.h"
#include "settings/store/recording_output_directory_access.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

QString writeCapture(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return {};
  f.write("capture");
  return path;
}

}  // namespace

// The capture history over the real folder rules of the application: the XDG user folders of a
// home of its own, the recording output folder access prepared as at launch.
class CaptureHistoryStandardFoldersTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { RecordingOutputDirectoryAccess::resetLaunchStateForTesting(); }
  void cleanup() { RecordingOutputDirectoryAccess::resetLaunchStateForTesting(); }

  // Linux keeps no folder of the home private: captures saved there are listed.
  void capturesInTheDesktopDocumentsAndDownloadsAreListed_data() {
    QTest::addColumn<QString>("folder");
    QTest::newRow("Desktop") << "Desktop";
    QTest::newRow("Documents") << "Documents";
    QTest::newRow("Downloads") << "Downloads";
  }
  void capturesInTheDesktopDocumentsAndDownloadsAreListed() {
    QFETCH(QString, folder);
    TestEnvironment::IsolatedHome home;
    auto defaults = UserDefaults::makeScratch();
    NotificationCenter center;
    RecordingOutputDirectoryAccess::prepareAtLaunch(*defaults, center);
    const QString shot = writeCapture(home.filePath(folder + "/Screenshot.png"));
    LogManager manager(home.filePath(".local/share/QuilloraLogs/activity.json"), CaptureHistoryAccess::standard(),
                       Scheduler::main());
    QVERIFY(manager.addEvent(shot, LogManager::EventType::screenshot));
    manager.finishInitializationAfterOutputAccess();
    QVERIFY(HistoryFixture::reconcileOnce(manager));
    QCOMPARE(manager.availableEvents().size(), 1);
    QCOMPARE(manager.resolvedFileURL(manager.events().first()), std::optional<QString>(shot));
  }

  // A capture moved into Documents (also into a folder of it) is followed there and back: its
  // record stays available, with the file's size.
  void aCaptureMovedToDocumentsAndBackKeepsItsRecord() {
    TestEnvironment::IsolatedHome home;
    auto defaults = UserDefaults::makeScratch();
    NotificationCenter center;
    RecordingOutputDirectoryAccess::prepareAtLaunch(*defaults, center);
    const QString videos = StandardFolders::movies();
    const QString shot = writeCapture(videos + "/Screenshot.png");
    const QString kept = writeCapture(videos + "/Kept.png");
    LogManager manager(home.filePath(".local/share/QuilloraLogs/activity.json"), CaptureHistoryAccess::standard(),
                       Scheduler::main());
    QVERIFY(manager.addEvent(shot, LogManager::EventType::screenshot));
    QVERIFY(manager.addEvent(kept, LogManager::EventType::screenshot));
    manager.finishInitializationAfterOutputAccess();
    QVERIFY(HistoryFixture::reconcileOnce(manager));

    const QString filed = StandardFolders::documents() + "/Work/Screenshot.png";
    for (const QString& place : {StandardFolders::documents() + "/Screenshot.png", filed, shot}) {
      const QString from = manager.resolvedFileURL(manager.events().first()).value_or(QString());
      QVERIFY(QDir().mkpath(QFileInfo(place).absolutePath()));
      QVERIFY2(QFile::rename(from, place), qPrintable(from + " → " + place));
      QVERIFY(HistoryFixture::reconcileOnce(manager));
      QCOMPARE(manager.events().size(), 2);
      QCOMPARE(manager.events().first().filePath(), place);
      QCOMPARE(manager.events().first().fileSize, QFileInfo(place).size());
      QCOMPARE(manager.availableEvents().size(), 2);
    }
    // Deleted: its record goes.
    QVERIFY(QFile::remove(shot));
    QVERIFY(HistoryFixture::reconcileOnce(manager));
    QCOMPARE(manager.events().size(), 1);
    QCOMPARE(manager.events().first().fileName, QStringLiteral("Kept.png"));
  }

  // Moving the Videos folder away keeps its records (unavailable) and never makes an empty
  // Videos folder in its place; moved back, every record is there again.
  void movingTheVideosFolderAwayAndBackDropsNothing() {
    TestEnvironment::IsolatedHome home;
    auto defaults = UserDefaults::makeScratch();
    NotificationCenter center;
    RecordingOutputDirectoryAccess::prepareAtLaunch(*defaults, center);
    const QString videos = StandardFolders::movies();
    QCOMPARE(videos, home.filePath("Videos"));
    LogManager manager(home.filePath(".local/share/QuilloraLogs/activity.json"), CaptureHistoryAccess::standard(),
                       Scheduler::main());
    for (const char* name : {"Recording 1.mp4", "Recording 2.mp4", "Screenshot.png"})
      QVERIFY(manager.addEvent(writeCapture(videos + "/" + QString::fromLatin1(name)), LogManager::EventType::recording));
    manager.finishInitializationAfterOutputAccess();
    QVERIFY(HistoryFixture::reconcileOnce(manager));

    // The output folder's watcher sees the folder go and asks for a reconciliation.
    auto environment = CaptureHistoryOutputDirectoryWatcher::Environment::standard();
    environment.center = &center;
    QSignalSpy finished(&manager, &LogManager::isReconcilingChanged);
    environment.requestForcedReconcile = [&manager] { manager.requestReconcile(true); };
    CaptureHistoryOutputDirectoryWatcher watcher(environment);
    watcher.start();
    QTRY_COMPARE(watcher.watchedPath(), videos);
    QVERIFY(QDir().rename(videos, home.filePath("Videos (old)")));
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 2 && !manager.isReconcilingCaptureHistory(), 10000);
    QVERIFY(HistoryFixture::reconcileOnce(manager));
    QCOMPARE(manager.events().size(), 3);
    QVERIFY(manager.availableEvents().isEmpty());
    QVERIFY(!QFileInfo::exists(videos));

    QVERIFY(QDir().rename(home.filePath("Videos (old)"), videos));
    QVERIFY(HistoryFixture::reconcileOnce(manager));
    QCOMPARE(manager.events().size(), 3);
    QCOMPARE(manager.availableEvents().size(), 3);
  }
};

QUILLORA_TEST_MAIN(CaptureHistoryStandardFoldersTest)
#include "test_capture_history_standard_folders.moc"
