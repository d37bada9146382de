#include "platform/testing/test_registry.h"
#include "settings/store/recording_output_directory_access.h"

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

  // Linux keeps no folder of the home private: Desktop, Documents and Downloads may be probed
  // with or without a held access; the launch still takes the bookmarked folder's access.
  void noFolderOfTheHomeIsPrivate() {
    TestEnvironment::IsolatedHome home;
    const QString documents = StandardFolders::documents();
    const QString chosen = documents + "/Captures";
    QVERIFY(QDir().mkpath(chosen));
    for (const QString& path : {documents, chosen + "/a.png", StandardFolders::desktop() + "/x",
                                StandardFolders::downloads() + "/a.png", home.filePath("Videos/a.png")}) {
      QVERIFY2(!Access::isProtectedPath(path), qPrintable(path));
      QVERIFY2(Access::isProbeSafePath(path), qPrintable(path));
    }
    QVERIFY(!Access::isOutputDirectoryScopeActive());

    auto defaults = UserDefaults::makeScratch();
    defaults->set("RecordingOutputDirectoryPath", chosen);
    defaults->set("RecordingOutputDirectoryBookmark", FolderBookmark::create(chosen));
    QVERIFY(Access::isConfiguredOutputDirectoryProbeSafe(*defaults));
    NotificationCenter center;
    int ready = 0;
    center.addObserver(kRecordingOutputDirectoryAccessDidBecomeReady, [&](const Notification&) { ++ready; });
    QVERIFY(!Access::isAccessReady());
    Access::prepareAtLaunch(*defaults, center);
    Access::prepareAtLaunch(*defaults, center);
    QCOMPARE(ready, 1);
    QVERIFY(Access::isAccessReady());
    QVERIFY(Access::isOutputDirectoryScopeActive());
    QCOMPARE(Access::resolvedOutputDirectoryURL(), chosen);
    QVERIFY(Access::isProbeSafePath(StandardFolders::desktop() + "/a.png"));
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
