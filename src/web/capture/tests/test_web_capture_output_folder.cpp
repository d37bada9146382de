// The web-capture folders' access from launch to termination, in a temporary home.

#include "platform/testing/test_registry.h"

#include "platform/foundation/folder_bookmark.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/test_environment.h"
#include "web/capture/web_capture_output_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

class TestWebCaptureOutputFolder : public QObject {
  Q_OBJECT
 private slots:
  // A folder in Downloads is a folder like any other: used by its path, nothing to ask.
  void aCustomFolderInDownloadsWithoutBookmarkIsUsedWithoutAsking() {
    TestEnvironment::IsolatedHome home;
    RecordingAlertPresenter alerts(1);
    auto defaults = UserDefaults::makeScratch();
    const QString chosen = StandardFolders::downloads() + "/Web";
    QVERIFY(QDir().mkpath(chosen));
    defaults->set("WebCaptureOutputDirectoryPath", chosen);
    for (int launch = 0; launch < 2; ++launch) {
      WebCaptureOutputFolder folder(*defaults);
      folder.prepareAtLaunch();
      QCoreApplication::processEvents();
      QCOMPARE(folder.scopedURL(), std::optional(chosen));
      QVERIFY(folder.isProbeSafePath(chosen + "/a.png"));
    }
    QVERIFY(alerts.alerts.isEmpty());
  }

  void aBookmarkIsHeldUntilTermination() {
    TestEnvironment::IsolatedHome home;
    RecordingAlertPresenter alerts;
    LogCapture log;
    auto defaults = UserDefaults::makeScratch();
    const QString chosen = StandardFolders::documents() + "/Web";
    QVERIFY(QDir().mkpath(chosen));
    defaults->set("WebCaptureOutputDirectoryPath", chosen);
    defaults->set("WebCaptureOutputDirectoryBookmark", FolderBookmark::create(chosen));

    WebCaptureOutputFolder folder(*defaults);
    folder.prepareAtLaunch();
    QCoreApplication::processEvents();
    QVERIFY(alerts.alerts.isEmpty());
    QVERIFY(folder.isAccessingScope());
    QVERIFY(folder.isProbeSafePath(chosen + "/a.png"));
    QVERIFY(folder.isProbeSafePath(StandardFolders::documents() + "/Other/a.png"));
    QVERIFY(!folder.isProtectedPath(StandardFolders::documents()));

    folder.stopAtTerminate();
    folder.stopAccessingScope();
    QVERIFY(log.hasLine("[QuilloraTCC:WebCapture] stopAtTerminate"));
    QCOMPARE(log.count("[QuilloraTCC:WebCapture] stopAccessingScope path="), 1);
    QVERIFY(!folder.isAccessingScope());
  }

  void defaultFolderIsMadeAndAFileIsNotAFolder() {
    TestEnvironment::IsolatedHome home;
    auto defaults = UserDefaults::makeScratch();
    WebCaptureOutputFolder folder(*defaults);
    folder.prepareAtLaunch();
    const QString made = StandardFolders::movies() + "/Quillora Web Capture";
    QVERIFY(QFileInfo(made).isDir());

    const QString file = home.filePath("not-a-folder");
    QFile touch(file);
    QVERIFY(touch.open(QIODevice::WriteOnly));
    touch.close();
    defaults->set("WebCapturePreferredDefaultOutputDirectoryPath", file);
    folder.restorePreferredDefaultAccessIfNeeded();
    QCOMPARE(folder.resolveDirectoryURL(), made);

    const QString plain = home.filePath("Captures");
    QVERIFY(QDir().mkpath(plain));
    defaults->set("WebCapturePreferredDefaultOutputDirectoryPath", plain);
    folder.restorePreferredDefaultAccessIfNeeded();
    QCOMPARE(folder.resolveDirectoryURL(), plain);
  }

  void unprotectedCustomFolderNeedsNoBookmark() {
    TestEnvironment::IsolatedHome home;
    RecordingAlertPresenter alerts;
    auto defaults = UserDefaults::makeScratch();
    const QString chosen = home.filePath("DocumentsArchive");
    defaults->set("WebCaptureOutputDirectoryPath", chosen);
    WebCaptureOutputFolder folder(*defaults);
    folder.prepareAtLaunch();
    QCoreApplication::processEvents();
    QVERIFY(alerts.alerts.isEmpty());
    QVERIFY(folder.isProbeSafePath(chosen + "/a.png"));
  }
};

QUILLORA_TEST_MAIN(TestWebCaptureOutputFolder)
#include "test_web_capture_output_folder.moc"
