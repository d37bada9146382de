#include "platform/testing/test_registry.h"
#include "recording/manager/recording_output_directory_access.h"

#include "platform/foundation/folder_bookmark.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"

#include <QDir>
#include <QTest>

class RecordingOutputDirectoryAccessTest : public QObject {
  Q_OBJECT
 private slots:
  void resolvesBookmarkThenStoredPathThenMovies() {
    TestEnvironment::IsolatedHome home;
    auto defaults = UserDefaults::makeScratch();
    const QString chosen = home.filePath("Chosen");
    const QString stored = home.filePath("Stored");
    QDir().mkpath(chosen);
    QDir().mkpath(stored);

    // Nothing stored: the Movies folder, created when missing.
    const QString movies = RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL(*defaults);
    QCOMPARE(movies, StandardFolders::movies());
    QVERIFY(QFileInfo(movies).isDir());

    defaults->set("RecordingOutputDirectoryPath", stored);
    QCOMPARE(RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL(*defaults), stored);

    defaults->set("RecordingOutputDirectoryBookmark", FolderBookmark::create(chosen));
    QCOMPARE(RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL(*defaults), chosen);

    // The bookmarked folder is gone: the stored path, with a log line.
    LogCapture log;
    QVERIFY(QDir(chosen).removeRecursively());
    QCOMPARE(RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL(*defaults), stored);
    QVERIFY(log.contains("[QuilloraTCC] "));

    // The stored folder is gone too: Movies.
    QVERIFY(QDir(stored).removeRecursively());
    QCOMPARE(RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL(*defaults), StandardFolders::movies());
  }
};

QUILLORA_TEST_MAIN(RecordingOutputDirectoryAccessTest)
#include "test_recording_output_directory_access.moc"
