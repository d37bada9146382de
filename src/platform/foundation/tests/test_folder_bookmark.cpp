#include "platform/testing/test_registry.h"
#include "platform/foundation/folder_bookmark.h"

#include "platform/foundation/trash.h"
#include "platform/testing/test_environment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {
QString writeBookmarkedFile(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write("capture");
  return path;
}
}  // namespace

class FolderBookmarkTest : public QObject {
  Q_OBJECT
 private slots:
  void filesAreFollowedByIdentity() {
    TestEnvironment::IsolatedHome home;
    const QString captures = home.filePath("Captures");
    const QString output = home.filePath("Output");
    const QString a = writeBookmarkedFile(captures + "/a.png");
    const QString b = writeBookmarkedFile(captures + "/b.png");
    const QString c = writeBookmarkedFile(captures + "/c.png");
    const QString d = writeBookmarkedFile(captures + "/d.png");
    const QString e = writeBookmarkedFile(captures + "/e.png");
    QDir().mkpath(output);
    const QByteArray ba = FolderBookmark::create(a), bb = FolderBookmark::create(b), bc = FolderBookmark::create(c),
                     bd = FolderBookmark::create(d), be = FolderBookmark::create(e);
    QVERIFY(QJsonDocument::fromJson(ba).object().contains("dev"));

    {
      FolderBookmark::FileResolver resolver;
      const auto here = resolver.resolve(ba);
      QCOMPARE(here->path, a);
      QVERIFY(!here->stale);
    }
    QVERIFY(QFile::rename(a, captures + "/Renamed.png"));       // renamed in its folder
    QVERIFY(QFile::rename(b, output + "/b.png"));               // moved to the output folder
    QString trashed;
    QVERIFY(Trash::moveToTrash(c, &trashed));                   // moved to the Trash
    QVERIFY(QDir().mkpath(home.filePath("Elsewhere")));
    QVERIFY(QFile::rename(d, home.filePath("Elsewhere/d.png")));  // moved elsewhere: not followed
    QVERIFY(QFile::remove(e));
    writeBookmarkedFile(e);                                     // replaced by another file

    FolderBookmark::FileResolver resolver;
    const auto renamed = resolver.resolve(ba, [&] { return QStringList{output}; });
    QCOMPARE(renamed->path, captures + "/Renamed.png");
    QVERIFY(renamed->stale);
    QCOMPARE(resolver.resolve(bb, [&] { return QStringList{output}; })->path, output + "/b.png");
    QCOMPARE(resolver.resolve(bc, [&] { return QStringList{output}; })->path, trashed);
    QVERIFY(!resolver.resolve(bd, [&] { return QStringList{output}; }));
    const auto replaced = resolver.resolve(be, [&] { return QStringList{output}; });
    QVERIFY(!replaced || replaced->path != e);

    // Folders that may not be probed are neither listed nor tested.
    FolderBookmark::FileResolver closed([&](const QString& path) { return !path.startsWith(captures); });
    QVERIFY(!closed.resolve(ba, [&] { return QStringList{output}; }));
    QCOMPARE(closed.resolve(bb, [&] { return QStringList{output}; })->path, output + "/b.png");
  }

  // Into subfolders (a few levels down) and back up again, the file is followed.
  void filesMovedIntoSubfoldersAndBackAreFollowed() {
    TestEnvironment::IsolatedHome home;
    const QString captures = home.filePath("Captures");
    const QString shot = writeBookmarkedFile(captures + "/shot.png");
    const QByteArray bookmark = FolderBookmark::create(shot);
    QVERIFY(QDir().mkpath(captures + "/2026/05/done"));
    QVERIFY(QFile::rename(shot, captures + "/2026/05/done/shot.png"));
    const auto below = FolderBookmark::FileResolver().resolve(bookmark);
    QCOMPARE(below->path, captures + "/2026/05/done/shot.png");
    const QByteArray moved = FolderBookmark::create(below->path);
    QVERIFY(QFile::rename(below->path, captures + "/2026/05/shot.png"));
    QCOMPARE(FolderBookmark::FileResolver().resolve(moved)->path, captures + "/2026/05/shot.png");
  }

  // Only a file whose very folder is there, read, and holds it nowhere is known to be gone.
  void aFileIsKnownGoneOnlyFromItsOwnFolder() {
    TestEnvironment::IsolatedHome home;
    const QString volume = home.filePath("Volume");
    const QByteArray deleted = FolderBookmark::create(writeBookmarkedFile(volume + "/deleted.png"));
    const QByteArray trashed = FolderBookmark::create(writeBookmarkedFile(volume + "/trashed.png"));
    QVERIFY(QFile::remove(volume + "/deleted.png"));
    QString inTrash;
    QVERIFY(Trash::moveToTrash(volume + "/trashed.png", &inTrash));
    FolderBookmark::FileResolver resolver;
    QVERIFY(resolver.locate(deleted).knownGone);
    const auto lookup = resolver.locate(trashed);
    QCOMPARE(lookup.found->path, inTrash);
    QVERIFY(!lookup.knownGone);

    // The folder away (an unmounted disk, a moved folder), or another empty one in its place.
    QVERIFY(QDir().rename(volume, volume + "-away"));
    QVERIFY(!FolderBookmark::FileResolver().locate(deleted).knownGone);
    QVERIFY(QDir().mkpath(volume));
    QVERIFY(!FolderBookmark::FileResolver().locate(deleted).knownGone);
    // A folder that may not be looked into tells nothing either.
    QVERIFY(QDir(volume).removeRecursively());
    QVERIFY(QDir().rename(volume + "-away", volume));
    QVERIFY(FolderBookmark::FileResolver().locate(deleted).knownGone);
    QVERIFY(!FolderBookmark::FileResolver([&](const QString& path) { return !path.startsWith(volume); })
                 .locate(deleted)
                 .knownGone);
  }

  void folderReferencesStillResolveByPath() {
    TestEnvironment::IsolatedHome home;
    const QString folder = home.filePath("out");
    QDir().mkpath(folder);
    const QByteArray bookmark = FolderBookmark::create(folder);
    QVERIFY(!FolderBookmark::resolve(bookmark)->stale);
    QVERIFY(QDir().rename(folder, folder + "-moved"));
    QDir().mkpath(folder);
    const auto resolved = FolderBookmark::resolve(bookmark);
    QCOMPARE(resolved->path, folder);
    QVERIFY(resolved->stale);
  }

  // Writing is tried by making a file: the permission bits say yes to root where no file can be
  // made (sysfs), and the probe leaves the folder as it found it.
  void aFolderIsWritableOnlyWhereAFileCanBeMade() {
    TestEnvironment::IsolatedHome home;
    const QString folder = home.filePath("out");
    QDir().mkpath(folder);
    QFile mine(folder + "/mine.png");
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.close();
    QVERIFY(FolderBookmark::canAccess(folder));
    QCOMPARE(FolderBookmark::writeProbeError(folder), 0);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"mine.png"});

    QVERIFY(!FolderBookmark::canAccess("/sys/kernel"));
    QVERIFY(FolderBookmark::canAccess("/sys/kernel", false));
    QVERIFY(FolderBookmark::writeProbeError("/sys/kernel") != 0);
  }
};

QUILLORA_TEST_MAIN(FolderBookmarkTest)
#include "test_folder_bookmark.moc"
