#include "platform/testing/test_registry.h"
#include "recording/manager/recording_output_directory_access.h"

#include "platform/foundation/folder_bookmark.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"

#include <QDir>
#include <QTest>

using Access = RecordingOutputDirectoryAccess;

class RecordingOutputDirectoryProbeTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { Access::resetLaunchStateForTesting(); }
  void cleanup() { Access::resetLaunchStateForTesting(); }

  void privateFoldersNeedTheHeldAccess() {
    TestEnvironment::IsolatedHome home;
    const QString documents = StandardFolders::documents();
    const QString chosen = documents + "/Captures";
    QVERIFY(QDir().mkpath(chosen));

    QVERIFY(Access::isProtectedPath(documents));
    QVERIFY(Access::isProtectedPath(chosen + "/a.png"));
    QVERIFY(Access::isProtectedPath(StandardFolders::desktop() + "/../Desktop/x"));
    QVERIFY(!Access::isProtectedPath(home.filePath("DownloadsArchive/a.png")));
    QVERIFY(!Access::isProtectedPath(home.filePath("Videos/a.png")));
    QVERIFY(Access::isProbeSafePath(home.filePath("Videos/a.png")));
    QVERIFY(!Access::isProbeSafePath(chosen + "/a.png"));
    QVERIFY(!Access::isOutputDirectoryScopeActive());

    // The launch takes the access of the bookmarked folder: inside it probing is allowed, on
    // the Desktop still not.
    auto defaults = UserDefaults::makeScratch();
    defaults->set("RecordingOutputDirectoryPath", chosen);
    defaults->set("RecordingOutputDirectoryBookmark", FolderBookmark::create(chosen));
    QVERIFY(!Access::isConfiguredOutputDirectoryProbeSafe(*defaults));
    NotificationCenter center;
    int ready = 0;
    center.addObserver(kRecordingOutputDirectoryAccessDidBecomeReady, [&](const Notification&) { ++ready; });
    QVERIFY(!Access::isAccessReady());
    Access::prepareAtLaunch(*defaults, center);
    Access::prepareAtLaunch(*defaults, center);
    QCOMPARE(ready, 1);
    QVERIFY(Access::isAccessReady());
    QVERIFY(Access::isOutputDirectoryScopeActive());
    QVERIFY(Access::isProbeSafePath(chosen));
    QVERIFY(Access::isProbeSafePath(chosen + "/a.png"));
    QVERIFY(!Access::isProbeSafePath(chosen + "-other/a.png"));
    QVERIFY(!Access::isProbeSafePath(StandardFolders::desktop() + "/a.png"));
    QVERIFY(Access::isConfiguredOutputDirectoryProbeSafe(*defaults));
  }

  void aFailedWatchIsLoggedOncePerPath() {
    LogCapture log;
    Access::noteWatchOpenFailure("/a");
    Access::noteWatchOpenFailure("/a");
    QCOMPARE(log.count("watch O_EVTONLY failed (will not retry until path changes) path=/a"), 1);
    QCOMPARE(Access::failedWatchPath(), std::optional<QString>("/a"));
    Access::clearFailedWatchPath();
    QVERIFY(!Access::failedWatchPath());
    Access::noteWatchOpenFailure("/a");
    QCOMPARE(log.count("path=/a"), 2);
  }
};

QUILLORA_TEST_MAIN(RecordingOutputDirectoryProbeTest)
#include "test_recording_output_directory_probe.moc"
