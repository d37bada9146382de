#include "platform/testing/test_registry.h"
#include "history/capture_history_file_renamer.h"
#include "history/capture_history_file_trasher.h"
#include "platform/foundation/trash.h"
#include "fixtures/history_fixture.h"

#include <QTest>
#include <unistd.h>

using RenameKind = CaptureHistoryFileRenamerError::Kind;
using TrashKind = CaptureHistoryFileTrasherError::Kind;

class CaptureHistoryFileRenamerTest : public QObject {
  Q_OBJECT
 private slots:
  void destinations_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");  // a file name, or "!" + the error text
    QTest::newRow("plain") << "a.png" << "Holiday" << "Holiday.png";
    QTest::newRow("trimmed") << "a.png" << "  Holiday\n" << "Holiday.png";
    QTest::newRow("slash and colon") << "a.png" << "x/a:b" << "a-b.png";
    QTest::newRow("same name") << "a.png" << "a" << "a.png";
    QTest::newRow("three dots keep the name") << "a.png" << "..." << "a.png";
    QTest::newRow("dot dot keeps the name") << "a.png" << ".." << "a.png";
    QTest::newRow("no extension") << "notes" << "memo" << "memo";
    QTest::newRow("extension kept") << "a.png" << "b.jpg" << "b.jpg.png";
    QTest::newRow("spaces") << "a.png" << "   " << "!Enter a valid name (without extension).";
    QTest::newRow("sibling") << "a.png" << "b" << "!A file named “b.png” already exists in this folder.";
  }
  void destinations() {
    QFETCH(QString, file);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    HistoryFixture f;
    const QString path = f.write(file);
    f.write("b.png");
    const auto result = CaptureHistoryFileRenamer::destinationURL(path, typed);
    if (expected.startsWith('!')) {
      QVERIFY(!result.ok());
      QCOMPARE(result.error->description(), expected.mid(1));
    } else {
      QVERIFY(result.ok());
      QCOMPARE(result.path, f.captures + "/" + expected);
    }
    QVERIFY(QFile::exists(path));  // nothing moves
  }

  void renameMovesOnlyWhenItMay() {
    HistoryFixture f;
    const QString a = f.write("a.png", "A");
    const QString b = f.write("b.png", "B");
    const CaptureHistoryAccess access = f.access();

    auto clash = CaptureHistoryFileRenamer::rename(a, "b", access);
    QCOMPARE(clash.error->kind, RenameKind::destinationExists);
    QCOMPARE(HistoryFixture::read(b), QByteArray("B"));

    auto same = CaptureHistoryFileRenamer::rename(a, " a ", access);
    QVERIFY(same.ok());
    QCOMPARE(same.path, a);

    auto moved = CaptureHistoryFileRenamer::rename(a, "Renamed", access);
    QVERIFY(moved.ok());
    QCOMPARE(moved.path, f.captures + "/Renamed.png");
    QCOMPARE(HistoryFixture::read(moved.path), QByteArray("A"));
    QVERIFY(!QFile::exists(a));

    auto gone = CaptureHistoryFileRenamer::rename(a, "Other", access);
    QCOMPARE(gone.error->description(), "The file could not be found on disk.");

    f.privateFolders->insert(f.captures);
    auto denied = CaptureHistoryFileRenamer::rename(moved.path, "Other", access);
    QCOMPARE(denied.error->kind, RenameKind::accessDenied);
    QVERIFY(denied.error->description().contains("Settings → Save Location"));
    QCOMPARE(CaptureHistoryFileTrasher::moveToTrash(moved.path, access).error->kind, TrashKind::accessDenied);
    QVERIFY(QFile::exists(moved.path));
  }

  void trashOnceThenNotFound() {
    HistoryFixture f;
    const QString a = f.write("a.png");
    const auto first = CaptureHistoryFileTrasher::moveToTrash(a, f.access());
    QVERIFY(first.ok());
    QVERIFY(isPathInTrash(first.trashedPath));
    QVERIFY(QFile::exists(first.trashedPath));
    const auto second = CaptureHistoryFileTrasher::moveToTrash(a, f.access());
    QCOMPARE(second.error->description(), "The file could not be found on disk.");
  }

  void trashTest_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("inTrash");
    const QString home = Trash::homeTrashFolder();
    const QString uid = QString::number(::getuid());
    QTest::newRow("home trash") << home << true;
    QTest::newRow("inside home trash") << home + "/files/a.png" << true;
    QTest::newRow("sibling named like it") << home + "-old/a.png" << false;
    QTest::newRow("volume trash") << "/media/disk/.Trash-" + uid + "/files/a.png" << true;
    QTest::newRow("shared volume trash") << "/media/disk/.Trash/" + uid + "/files/a.png" << true;
    QTest::newRow("volume trash folder only") << "/media/disk/.Trash-" + uid << false;
    QTest::newRow("other user's trash") << "/media/disk/.Trash-" + uid + "0/files/a.png" << false;
    QTest::newRow("captures") << "/home/u/Videos/a.png" << false;
  }
  void trashTest() {
    QFETCH(QString, path);
    QFETCH(bool, inTrash);
    QCOMPARE(isPathInTrash(path), inTrash);
  }
};

QUILLORA_TEST_MAIN(CaptureHistoryFileRenamerTest)
#include "test_capture_history_file_renamer.moc"
