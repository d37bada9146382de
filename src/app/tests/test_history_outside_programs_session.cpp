// The running application's capture history meets other programs: files saved over and renamed
// in its folders, written over in place, renamed while it was not running, and a data folder
// another program filled.
#include "platform/testing/test_registry.h"

#include "app/tests/quillora_app_process.h"
#include "history/capture_history_access.h"
#include "history/log_manager.h"
#include "platform/foundation/scheduler.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/tmpfs_mount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <cstdio>

namespace {

QString storePath() { return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/QuilloraLogs/activity.json"); }

// The records as the application last wrote them: "name | folder | size", sorted.
QStringList storedRecords() {
  QFile file(storePath());
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList records;
  for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).array()) {
    const QJsonObject o = value.toObject();
    records << QStringLiteral("%1 | %2 | %3")
                   .arg(o.value("fileName").toString(), o.value("saveLocation").toString())
                   .arg(o.value("fileSize").toInteger());
  }
  records.sort();
  return records;
}

// What the records should say of these files as they are on disk.
QStringList recordsOf(const QStringList& files) {
  QStringList records;
  for (const QString& path : files) {
    const QFileInfo info(path);
    records << QStringLiteral("%1 | %2 | %3").arg(info.fileName(), info.absolutePath()).arg(info.size());
  }
  records.sort();
  return records;
}

// Another program saves over the picture the usual way: a new file renamed into place.
bool outsideSave(const QString& shot) {
  QProcess convert;
  convert.setStandardInputFile(QProcess::nullDevice());
  const QString staged = QFileInfo(shot).absolutePath() + "/t.png";
  convert.start(QStringLiteral("/usr/bin/convert"), {shot, QStringLiteral("-negate"), staged});
  if (!convert.waitForFinished(30000) || convert.exitCode() != 0) return false;
  return std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(shot).constData()) == 0;
}
bool renameFile(const QString& from, const QString& to) {
  return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Five screenshots in the Videos folder, in the history of the copy about to start.
QStringList seedFiveCaptures(const TestEnvironment::IsolatedHome& home) {
  const QString videos = home.filePath("Videos");
  CaptureHistoryAccess access;
  access.isProbeSafePath = [](const QString&) { return true; };
  access.isProtectedPath = [](const QString&) { return false; };
  access.isOutputDirectoryScopeActive = [] { return false; };
  access.outputDirectory = [videos] { return videos; };
  LogManager seed(storePath(), access, Scheduler::main());
  QStringList files;
  for (int i = 0; i < 5; ++i) {
    const QString path = videos + QStringLiteral("/Shot %1.png").arg(i);
    QImage picture(300 + 10 * i, 200, QImage::Format_RGB32);
    picture.fill(QColor(30 + 30 * i, 140, 220 - 20 * i));
    if (!picture.save(path, "PNG") || !seed.addEvent(path, LogManager::EventType::screenshot)) return {};
    files << path;
  }
  seed.flushWrites();
  return files;
}

const QString kWatching = QStringLiteral("CaptureHistoryOutputDirectoryWatcher watching path=");

QByteArray storeBytes() {
  QFile file(storePath());
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A full-screen still by its hot key, saved in the Videos folder: its path.
QString takeStill(QuilloraAppProcess& app, const TestEnvironment::IsolatedHome& home) {
  const QStringList before = QDir(home.filePath("Videos")).entryList({QStringLiteral("*.png")}, QDir::Files);
  const int saved = app.count(QStringLiteral("📢 Notification sent: Screenshot Captured"));
  SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+3")});
  for (int waited = 0; app.count(QStringLiteral("📢 Notification sent: Screenshot Captured")) == saved && waited < 30000;
       waited += 100)
    app.pump(100);
  app.pump(1000);  // recorded in the history (or not)
  QStringList after = QDir(home.filePath("Videos")).entryList({QStringLiteral("*.png")}, QDir::Files);
  for (const QString& name : before) after.removeAll(name);
  return after.size() == 1 ? home.filePath("Videos/") + after.first() : QString();
}

}  // namespace

class HistoryOutsideProgramsSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  // While the application runs, ten times over: a capture saved over by another program and
  // renamed at once (in the output folder), or 3 s later (in a folder the history followed its
  // files into), keeps its record; a capture written over in place has its size refreshed. Each
  // record names its file as it is on disk, size included.
  void aRenameAfterAnOutsideSaveIsFollowedWhileRunning_data() {
    QTest::addColumn<QString>("door");
    QTest::newRow("Videos, no pause") << "videos";
    QTest::newRow("followed to Documents, rename 3 s later") << "documents";
    QTest::newRow("written over in place") << "rewrite";
  }
  void aRenameAfterAnOutsideSaveIsFollowedWhileRunning() {
    QFETCH(QString, door);
    TestEnvironment::IsolatedHome home;
    QStringList files = seedFiveCaptures(home);
    QCOMPARE(files.size(), 5);
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(kWatching + home.filePath("Videos")), qPrintable(app.log()));
    if (door == "documents") {
      for (QString& shot : files) {
        const QString moved = home.filePath("Documents/") + QFileInfo(shot).fileName();
        QVERIFY(renameFile(shot, moved));
        shot = moved;
      }
      // Watched there from now on (the outside save below must not come before the watch does).
      app.waitForLine(QStringLiteral("watching the history's other folders count=1"), 20000);
      for (int waited = 0; storedRecords() != recordsOf(files) && waited < 20000; waited += 100) app.pump(100);
      QCOMPARE(storedRecords(), recordsOf(files));
    }
    for (int round = 0; round < 10; ++round) {
      QString& shot = files[round % 5];
      if (door == "rewrite") {
        QFile file(shot);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(QByteArray(400000 + 1000 * round, 'x')) > 0);
        file.close();
      } else {
        QVERIFY(outsideSave(shot));
        if (door == "documents") app.pump(3000);
        const QString renamed = QFileInfo(shot).absolutePath() + QStringLiteral("/Renamed %1.png").arg(round);
        QVERIFY(renameFile(shot, renamed));
        shot = renamed;
      }
      for (int waited = 0; storedRecords() != recordsOf(files) && waited < 20000; waited += 100) app.pump(100);
      QVERIFY2(storedRecords() == recordsOf(files),
               qPrintable(QStringLiteral("round %1:\n%2\nexpected\n%3\n%4")
                              .arg(round)
                              .arg(storedRecords().join('\n'), recordsOf(files).join('\n'), app.log().right(3000))));
    }
  }

  // The data folder (~/.local/share) on a full disk: a still saved in the Videos folder and a
  // capture renamed there leave the history's file as it was, every record whole; with room again
  // the next change writes them all.
  void aFullDataFolderKeepsTheHistoryWhole() {
    TestEnvironment::IsolatedHome home;
    QStringList files = seedFiveCaptures(home);
    QCOMPARE(files.size(), 5);
    const QByteArray good = storeBytes();
    TmpfsMount volume(qEnvironmentVariable("XDG_DATA_HOME"), 4 << 20);
    if (!volume.isMounted()) QSKIP(qPrintable(volume.error()));
    QDir().mkpath(QFileInfo(storePath()).absolutePath());
    {
      QFile file(storePath());
      QVERIFY(file.open(QIODevice::WriteOnly) && file.write(good) == good.size());
    }
    QVERIFY(volume.fill());
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(kWatching + home.filePath("Videos")), qPrintable(app.log()));
    const QString still = takeStill(app, home);
    QVERIFY2(!still.isEmpty(), qPrintable(app.log().right(3000)));
    QCOMPARE(storeBytes(), good);
    const QString renamed = home.filePath("Videos/Renamed on a full disk.png");
    QVERIFY(renameFile(files[2], renamed));
    files[2] = renamed;
    app.waitForLine(QStringLiteral("LogManager.reconcileEvents end kept=6 changed=true"), 20000);
    app.pump(1000);
    QCOMPARE(storeBytes(), good);
    QVERIFY2(app.count(QStringLiteral("Failed to save log events: the disk is full")) == 1, qPrintable(app.log().right(3000)));

    volume.release();
    const QString next = takeStill(app, home);
    QVERIFY(!next.isEmpty());
    const QStringList whole = recordsOf(files + QStringList{still, next});
    for (int waited = 0; storedRecords() != whole && waited < 20000; waited += 100) app.pump(100);
    QVERIFY2(storedRecords() == whole, qPrintable(storedRecords().join('\n') + QStringLiteral("\nexpected\n") + whole.join('\n')));
  }

  // With the application stopped, a file renamed is followed by what it is, and one saved over
  // first cannot be told from a new file: it leaves the list, as the rename sheet says.
  void aRenameWhileStoppedIsFollowedUnlessTheFileWasSavedOver() {
    TestEnvironment::IsolatedHome home;
    QStringList files = seedFiveCaptures(home);
    QCOMPARE(files.size(), 5);
    for (int i = 0; i < 3; ++i) {
      QVERIFY(outsideSave(files[i]));
      QVERIFY(renameFile(files[i], home.filePath("Videos/") + QStringLiteral("Saved over %1.png").arg(i)));
    }
    const QString renamed = home.filePath("Videos/Renamed.png"), moved = home.filePath("Documents/Moved.png");
    QVERIFY(renameFile(files[3], renamed));
    QVERIFY(renameFile(files[4], moved));
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(kWatching + home.filePath("Videos")), qPrintable(app.log()));
    const QStringList kept = recordsOf({renamed, moved});
    for (int waited = 0; storedRecords() != kept && waited < 20000; waited += 100) app.pump(100);
    QCOMPARE(storedRecords(), kept);
  }
};

QUILLORA_TEST_MAIN(HistoryOutsideProgramsSessionTest)
#include "test_history_outside_programs_session.moc"
