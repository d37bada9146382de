#include "platform/testing/test_registry.h"

#include "archiver/engine/archiver_staging_registry.h"
#include "archiver_runner_fixtures.h"
#include "platform/testing/test_environment.h"

#include <QDateTime>
#include <QDirIterator>
#include <QtTest>

#include <sys/time.h>

using namespace ArchiverRunnerFixtures;
namespace Registry = ArchiverStagingRegistry;

namespace {

// Makes a folder and everything in it look untouched for an hour.
void ageFolder(const QString& folder) {
  const struct timeval old[2] = {{QDateTime::currentSecsSinceEpoch() - 3600, 0}, {QDateTime::currentSecsSinceEpoch() - 3600, 0}};
  QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (walk.hasNext()) ::utimes(QFile::encodeName(walk.next()).constData(), old);
  ::utimes(QFile::encodeName(folder).constData(), old);
}

}  // namespace

class ArchiverStagingRegistryTest : public QObject {
  Q_OBJECT
 private slots:
  void namesOfOurWorkingFolders_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ours");
    QTest::newRow("extraction") << ".quillora-extract-aB3xY9" << true;
    QTest::newRow("new archive") << ".photos 2.zip.quillora-partial-Qw12Er" << true;
    QTest::newRow("a user's folder") << "quillora-extract-aB3xY9" << false;
    QTest::newRow("longer suffix") << ".quillora-extract-aB3xY9z" << false;
    QTest::newRow("other hidden") << ".cache" << false;
  }
  void namesOfOurWorkingFolders() {
    QFETCH(QString, name);
    QFETCH(bool, ours);
    QCOMPARE(Registry::isWorkingFolderName(name), ours);
  }

  void aSweepTakesWhatEndedRunsLeftAndNothingElse() {
    TestEnvironment::IsolatedHome home;
    const QString downloads = home.filePath("Downloads");
    // A live run's folder: recorded and locked by this process.
    const QString live = downloads + "/.quillora-extract-Live01";
    writeFile(live + "/part.bin", "partial");
    auto record = Registry::record(live);
    QVERIFY(record);
    ageFolder(live);
    // A killed run's folder: its record stayed, unlocked (its process is gone).
    const QString killed = downloads + "/.movie.zip.quillora-partial-Kill01";
    writeFile(killed + "/sub/movie.zip", "half an archive");
    {
      auto gone = Registry::record(killed);
      QVERIFY(gone);
      // What a killed process leaves: the same record, with nobody holding its lock.
      const QDir records(Registry::recordsFolder());
      for (const QString& file : records.entryList({"*.record"}, QDir::Files))
        if (readFile(records.filePath(file)).startsWith(QFile::encodeName(killed)))
          QVERIFY(QFile::copy(records.filePath(file), records.filePath("left.record")));
      QVERIFY(records.exists("left.record"));
    }
    // Left by an older run that kept no record: taken once it has rested; a fresh one is spared.
    const QString stale = downloads + "/.quillora-extract-Stale1";
    writeFile(stale + "/x.txt", "x");
    ageFolder(stale);
    const QString fresh = home.filePath(".quillora-extract-Fresh1");
    writeFile(fresh + "/sub/y.txt", "y");
    const struct timeval old[2] = {{QDateTime::currentSecsSinceEpoch() - 3600, 0}, {QDateTime::currentSecsSinceEpoch() - 3600, 0}};
    ::utimes(QFile::encodeName(fresh).constData(), old);  // the top quiet, a file deep inside still written
    // Never ours: the user's own folder, and a link wearing our name (never followed).
    writeFile(downloads + "/quillora-extract-Mine01/keep.txt", "mine");
    writeFile(home.filePath("elsewhere/keep.txt"), "keep");
    QVERIFY(QFile::link(home.filePath("elsewhere"), downloads + "/.quillora-extract-Link01"));

    QCOMPARE(Registry::sweep({downloads, home.path()}), 2);
    QVERIFY(QFileInfo::exists(live + "/part.bin"));
    QVERIFY(!QFileInfo::exists(killed));
    QVERIFY(!QFileInfo::exists(stale));
    QVERIFY(QFileInfo::exists(fresh + "/sub/y.txt"));
    QVERIFY(QFileInfo::exists(downloads + "/quillora-extract-Mine01/keep.txt"));
    QVERIFY(QFileInfo(downloads + "/.quillora-extract-Link01").isSymLink());
    QCOMPARE(readFile(home.filePath("elsewhere/keep.txt")), QByteArray("keep"));
    // The killed run's record went with its folder; the live one stays until its run ends.
    QCOMPARE(QDir(Registry::recordsFolder()).entryList({"*.record"}, QDir::Files).size(), 1);
    record.reset();
    QVERIFY(QDir(Registry::recordsFolder()).entryList({"*.record"}, QDir::Files).isEmpty());
  }
};

QUILLORA_TEST_MAIN(ArchiverStagingRegistryTest)
#include "test_archiver_staging_registry.moc"
