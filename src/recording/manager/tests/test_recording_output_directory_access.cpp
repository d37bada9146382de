#include "platform/testing/test_registry.h"
#include "settings/store/recording_output_directory_access.h"

#include "platform/foundation/folder_bookmark.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/test_environment.h"

#include <QDir>
#include <QTest>

using FolderAccess = RecordingOutputDirectoryAccess;

class RecordingOutputDirectoryAccessTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { FolderAccess::resetLaunchStateForTesting(); }
  void cleanup() { FolderAccess::resetLaunchStateForTesting(); }

  void aBookmarkedDocumentsFolderIsUsedUntilItIsDeleted() {
    TestEnvironment::IsolatedHome home;
    auto defaults = UserDefaults::makeScratch();
    NotificationCenter center;
    const QString chosen = StandardFolders::documents() + "/Captures";
    QVERIFY(QDir().mkpath(chosen));
    defaults->set("RecordingOutputDirectoryPath", chosen);
    defaults->set("RecordingOutputDirectoryBookmark", FolderBookmark::create(chosen));
    FolderAccess::prepareAtLaunch(*defaults, center);

    QCOMPARE(FolderAccess::resolvedOutputDirectoryURL(), chosen);
    QVERIFY(FolderAccess::isProbeSafePath(chosen + "/sub/a.mp4"));
    // No folder of the home is private on Linux: the Desktop may be probed without any access.
    QVERIFY(FolderAccess::isProbeSafePath(StandardFolders::desktop() + "/a.mp4"));

    // Deleted while held: the default folder, without a log line.
    LogCapture log;
    QVERIFY(QDir(chosen).removeRecursively());
    QCOMPARE(FolderAccess::resolvedOutputDirectoryURL(), StandardFolders::movies());
    QVERIFY(!log.contains("resolveDirectoryURL"));
  }

  void aMovedFolderIsNotFollowed() {
    TestEnvironment::IsolatedHome home;
    auto defaults = UserDefaults::makeScratch();
    NotificationCenter center;
    const QString chosen = home.filePath("Clips");
    QVERIFY(QDir().mkpath(chosen));
    defaults->set("RecordingOutputDirectoryPath", chosen);
    defaults->set("RecordingOutputDirectoryBookmark", FolderBookmark::create(chosen));
    // Replaced by another folder of the same name: no access is taken from the old bookmark,
    // the plain (unprotected) path is used.
    QVERIFY(QDir(chosen).removeRecursively());
    QVERIFY(QDir().mkpath(chosen));
    LogCapture log;
    FolderAccess::prepareAtLaunch(*defaults, center);
    QVERIFY(!FolderAccess::isOutputDirectoryScopeActive());
    QVERIFY(log.contains("[QuilloraTCC] prepareAtLaunch non-protected custom path (no bookmark required) path=" + chosen));
    QCOMPARE(FolderAccess::resolvedOutputDirectoryURL(), chosen);
  }

  // A folder on the Desktop is a folder like any other: used by its path, nothing to ask.
  void aDesktopFolderWithoutBookmarkIsUsedWithoutAsking() {
    TestEnvironment::IsolatedHome home;
    auto defaults = UserDefaults::makeScratch();
    RecordingAlertPresenter alerts(1);  // "Later"
    const QString chosen = StandardFolders::desktop() + "/Recordings";
    QVERIFY(QDir().mkpath(chosen));
    defaults->set("RecordingOutputDirectoryPath", chosen);

    for (int launch = 0; launch < 2; ++launch) {
      FolderAccess::resetLaunchStateForTesting();
      NotificationCenter center;
      int ready = 0;
      center.addObserver(kRecordingOutputDirectoryAccessDidBecomeReady, [&](const Notification&) {
        QVERIFY(FolderAccess::isAccessReady());
        ++ready;
      });
      FolderAccess::prepareAtLaunch(*defaults, center);
      FolderAccess::prepareAtLaunch(*defaults, center);
      QCOMPARE(ready, 1);
      QCoreApplication::processEvents();
      QCOMPARE(FolderAccess::resolvedOutputDirectoryURL(), chosen);
    }
    QVERIFY(alerts.titles().isEmpty());

    // Choosing the folder again takes its access and re-arms the notice.
    FolderAccess::persistBookmark(chosen);
    QVERIFY(FolderAccess::isOutputDirectoryScopeActive());
    QCOMPARE(defaults->boolOr("RecordingOutputDirectoryRePickNoticeShown", true), false);
    QCOMPARE(FolderAccess::resolvedOutputDirectoryURL(), chosen);

    // Clearing it gives the access up and falls back to the preferred default (a plain folder).
    const QString preferred = home.filePath("Preferred");
    QVERIFY(QDir().mkpath(preferred));
    defaults->set("RecordingPreferredDefaultOutputDirectoryPath", preferred);
    FolderAccess::standard().clearBookmark();
    defaults->remove("RecordingOutputDirectoryPath");
    QVERIFY(!FolderAccess::isOutputDirectoryScopeActive());
    QVERIFY(!defaults->dataValue("RecordingOutputDirectoryBookmark"));
    QCOMPARE(FolderAccess::resolvedOutputDirectoryURL(), preferred);
  }

  void aPreferredDefaultOnTheDesktopServesWhenTheCustomFolderIsGone() {
    TestEnvironment::IsolatedHome home;
    auto defaults = UserDefaults::makeScratch();
    NotificationCenter center;
    const QString preferred = StandardFolders::desktop() + "/Default";
    const QString custom = home.filePath("Gone");
    QVERIFY(QDir().mkpath(preferred));
    defaults->set("RecordingPreferredDefaultOutputDirectoryPath", preferred);
    defaults->set("RecordingPreferredDefaultOutputDirectoryBookmark", FolderBookmark::create(preferred));
    defaults->set("RecordingOutputDirectoryPath", custom);
    FolderAccess::prepareAtLaunch(*defaults, center);
    // The custom folder is gone: the preferred default on the Desktop, which needs no access.
    QCOMPARE(FolderAccess::resolvedOutputDirectoryURL(), preferred);
    QCOMPARE(FolderAccess::currentOutputDirectoryPath(), custom);
    QCOMPARE(FolderAccess::defaultOutputDirectoryPath(), preferred);
  }
};

QUILLORA_TEST_MAIN(RecordingOutputDirectoryAccessTest)
#include "test_recording_output_directory_access.moc"
