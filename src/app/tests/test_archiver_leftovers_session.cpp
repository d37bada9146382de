// The application's start sweeps the working folders that a killed archive run left in the
// user's folders (the killing itself is tested with archiver-cli in the archiver's own tests).
#include "platform/testing/test_registry.h"

#include "app/tests/quillora_app_process.h"
#include "archiver/engine/archiver_staging_registry.h"
#include "platform/foundation/standard_folders.h"
#include "platform/testing/test_environment.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class ArchiverLeftoversSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void aKilledRunsWorkingFolderIsGoneAfterTheNextStart() {
    TestEnvironment::IsolatedHome home;
    const QString downloads = StandardFolders::downloads();
    const QString left = downloads + "/.quillora-extract-Killed";
    QVERIFY(QDir().mkpath(left + "/deep"));
    QFile part(left + "/deep/big.bin");
    QVERIFY(part.open(QIODevice::WriteOnly) && part.write(QByteArray(1 << 20, 'x')) > 0);
    part.close();
    // What a killed run leaves besides its folder: its record, which nobody holds any more.
    {
      auto record = ArchiverStagingRegistry::record(left);
      QVERIFY(record);
      const QDir records(ArchiverStagingRegistry::recordsFolder());
      for (const QString& file : records.entryList({"*.record"}, QDir::Files))
        QVERIFY(QFile::copy(records.filePath(file), records.filePath("killed.record")));
    }
    // A user's own folder of a similar name stays.
    QVERIFY(QDir().mkpath(downloads + "/quillora-extract-notes"));

    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(left), 10000);
    QVERIFY(QFileInfo::exists(downloads + "/quillora-extract-notes"));
    QVERIFY(QDir(ArchiverStagingRegistry::recordsFolder()).entryList({"*.record"}, QDir::Files).isEmpty());
  }
};

QUILLORA_TEST_MAIN(ArchiverLeftoversSessionTest)
#include "test_archiver_leftovers_session.moc"
