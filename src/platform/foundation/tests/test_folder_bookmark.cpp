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
    QVERIFY(QDir().mkpath(captures + "/sub"));
    QVERIFY(QFile::rename(d, captures + "/sub/d.png"));         // moved elsewhere: not followed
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
};

QUILLORA_TEST_MAIN(FolderBookmarkTest)
#include "test_folder_bookmark.moc"
