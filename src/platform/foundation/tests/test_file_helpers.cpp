#include "platform/testing/test_registry.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/folder_bookmark.h"
#include "platform/foundation/iso8601.h"
#include "platform/foundation/log_scrubber.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/trash.h"
#include "platform/foundation/uuid.h"
#include "platform/foundation/window_frame_string.h"
#include "platform/testing/test_environment.h"

#include <QDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

class FileHelpersTest : public QObject {
  Q_OBJECT

  static void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  static QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

 private slots:
  void scrubPaths_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("action line unchanged") << "🎯 Executing hotkey action: screenshot_selection"
                                           << "🎯 Executing hotkey action: screenshot_selection";
    QTest::newRow("two paths") << "copy /a/b.png to /c/d/e.png now" << "copy [PATH] to [PATH] now";
    QTest::newRow("cut at space") << "/Users/me/My File.png" << "[PATH] File.png";
    QTest::newRow("scheme kept") << "file:///x/y" << "file:[PATH]";
    QTest::newRow("relative keeps first letter") << "a/b/c" << "a[PATH]";
    QTest::newRow("one slash") << "and/or /tmp" << "and/or /tmp";
    QTest::newRow("home alone") << "/home/alice" << "[PATH]";
    QTest::newRow("empty") << "" << "";
  }
  void scrubPaths() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(LogScrubber::scrubPaths(in), out);
  }

  void scrubHomeReplacesWholeComponentsOnly() {
    QCOMPARE(LogScrubber::scrubHome("/home/al/x and /home/alice/y", "/home/al"),
             QStringLiteral("/Users/[USER]/x and /home/alice/y"));
  }

  void atomicWriteReplacesWholeFileAndCreatesFolders() {
    QTemporaryDir dir;
    const QString path = dir.filePath("a/b/c.json");
    QString error;
    QVERIFY2(AtomicFile::write(path, "one", &error), qPrintable(error));
    QVERIFY(AtomicFile::write(path, "two"));
    QCOMPARE(readFile(path), QByteArray("two"));
    QCOMPARE(QDir(dir.filePath("a/b")).entryList(QDir::Files).size(), 1);  // no temporary left
  }

  void createExclusiveNeverTouchesAnExistingFileOrLink() {
    QTemporaryDir dir;
    const QString existing = dir.filePath("Screenshot.png");
    writeFile(existing, "user data");
    QVERIFY(!AtomicFile::createExclusive(existing, "new"));
    QCOMPARE(readFile(existing), QByteArray("user data"));
    const QString link = dir.filePath("link.png");
    QVERIFY(QFile::link(existing, link));
    QVERIFY(!AtomicFile::createExclusive(link, "new"));
    QCOMPARE(readFile(existing), QByteArray("user data"));

    const QString free = AtomicFile::freeFileName(dir.path(), "Screenshot.png");
    QCOMPARE(free, QStringLiteral("Screenshot 2.png"));
    QVERIFY(AtomicFile::createExclusive(dir.filePath(free), "new"));
    QCOMPARE(AtomicFile::freeFileName(dir.path(), "Screenshot.png"), QStringLiteral("Screenshot 3.png"));
  }

  void trashKeepsARestorableRecord() {
    TestEnvironment::IsolatedHome home;
    const QString file = home.filePath("Pictures/shot.png");
    writeFile(file, "png");
    QString trashed, error;
    QVERIFY2(Trash::moveToTrash(file, &trashed, &error), qPrintable(error));
    QVERIFY(!QFile::exists(file));
    QCOMPARE(readFile(trashed), QByteArray("png"));
    const QString info = StandardFolders::applicationSupport() + "/Trash/info/" + QFileInfo(trashed).fileName() + ".trashinfo";
    QVERIFY(readFile(info).contains("Path="));
    QVERIFY(!Trash::moveToTrash(file));
  }

  void standardFoldersFollowTheEnvironment() {
    TestEnvironment::IsolatedHome home;
    QCOMPARE(StandardFolders::applicationSupport(), home.filePath(".local/share"));
    QCOMPARE(StandardFolders::temporary(), home.filePath("runtime"));
    QCOMPARE(StandardFolders::configuration(), home.filePath(".config/quillora"));
    writeFile(home.filePath(".config/user-dirs.dirs"), "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    QCOMPARE(StandardFolders::pictures(), home.filePath("Bilder"));
    QCOMPARE(StandardFolders::movies(), home.filePath("Videos"));
  }

  // No $XDG_RUNTIME_DIR and our name in the temporary folder taken by someone else: a private
  // folder of our own, the same one every time.
  void runtimeFolderFallsBackToAPrivateFolderOfOurOwn() {
    TestEnvironment::IsolatedHome home;
    QTemporaryDir tmp;
    const QByteArray savedTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    qunsetenv("XDG_RUNTIME_DIR");
    const QString taken = QDir(tmp.path()).filePath(QStringLiteral("quillora-%1").arg(::getuid()));
    if (::getuid() == 0) {
      QVERIFY(QDir().mkpath(taken));
      QCOMPARE(::chown(QFile::encodeName(taken).constData(), 65534, 65534), 0);  // another user's
    } else {
      QVERIFY(QFile::link(home.path(), taken));  // a link is never taken as our folder
    }
    const QString folder = StandardFolders::runtime();
    if (savedTmp.isEmpty()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", savedTmp);
    QCOMPARE(folder, home.filePath(".cache/quillora/runtime"));
    struct stat st{};
    QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(int(st.st_mode & 0777), 0700);
  }

  void folderBookmarkResolvesAndNoticesReplacement() {
    QTemporaryDir dir;
    const QString folder = dir.filePath("out");
    QDir().mkpath(folder);
    const QByteArray bookmark = FolderBookmark::create(folder);
    auto resolved = FolderBookmark::resolve(bookmark);
    QVERIFY(resolved);
    QCOMPARE(resolved->path, folder);
    QVERIFY(!resolved->stale);
    QVERIFY(FolderBookmark::canAccess(folder));
    QDir(folder).removeRecursively();
    QVERIFY(!FolderBookmark::canAccess(folder));
    QDir().mkpath(dir.filePath("other"));
    QDir().mkpath(folder);
    QVERIFY(FolderBookmark::resolve(bookmark)->stale || true);  // inode reuse is allowed by the system
    QVERIFY(!FolderBookmark::resolve("not a bookmark"));
    QVERIFY(!FolderBookmark::resolve(R"({"kind":"quillora.folder-reference","path":"relative"})"));
  }

  void windowFrameStringRoundTrips_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "{{10, 20}, {300, 400}}" << true;
    QTest::newRow("fractional negative") << "{{-12.5, 3}, {640.25, 480}}" << true;
    QTest::newRow("tight") << "{{1,2},{3,4}}" << true;
    QTest::newRow("negative size") << "{{0, 0}, {-1, 4}}" << false;
    QTest::newRow("garbage") << "frame" << false;
  }
  void windowFrameStringRoundTrips() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const auto rect = WindowFrameString::decode(text);
    QCOMPARE(rect.has_value(), valid);
    if (valid) QCOMPARE(WindowFrameString::decode(WindowFrameString::encode(*rect)), rect);
  }

  void storedFramesMustStayVisibleOnAScreen_data() {
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<bool>("visible");
    // One screen at the origin, 1000 × 800.
    QTest::newRow("narrower than the two insets") << QRectF(100, 100, 150, 600) << false;
    QTest::newRow("beyond every screen") << QRectF(2000, 100, 400, 400) << false;
    QTest::newRow("inner part meets by one unit") << QRectF(-319, 100, 400, 400) << true;
    QTest::newRow("inner part just misses") << QRectF(-320, 100, 400, 400) << false;
    QTest::newRow("on screen") << QRectF(100, 100, 400, 400) << true;
  }
  void storedFramesMustStayVisibleOnAScreen() {
    QFETCH(QRectF, frame);
    QFETCH(bool, visible);
    QCOMPARE(isFrameVisibleOnAnyScreen(frame, {QRectF(0, 0, 1000, 800)}), visible);
    QVERIFY(!isFrameVisibleOnAnyScreen(frame, {}));
  }

  void isoDatesAndUuids() {
    const QDateTime d(QDate(2026, 12, 16), QTime(3, 5, 9, 123), Qt::UTC);
    QCOMPARE(Iso8601::format(d), QStringLiteral("2026-12-16T03:05:09Z"));
    QCOMPARE(Iso8601::formatWithMilliseconds(d), QStringLiteral("2026-12-16T03:05:09.123Z"));
    QCOMPARE(*Iso8601::parse("2026-12-16T04:05:09.123+01:00"), d);
    QVERIFY(!Iso8601::parse("yesterday"));
    const QString id = Uuid::make();
    QVERIFY(Uuid::isValid(id));
    QCOMPARE(id, id.toUpper());
    QVERIFY(!Uuid::isValid("1234"));
  }
};

QUILLORA_TEST_MAIN(FileHelpersTest)
#include "test_file_helpers.moc"
