#include "platform/testing/test_registry.h"
#include "archiver/engine/archiver_partial_output.h"
#include "archiver_runner_fixtures.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ArchiverRunnerFixtures;

class ArchiverPartialOutputTest : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString path(const QString& relative) const { return m_dir.filePath(relative); }

 private slots:
  void onlyWhatTheRunMadeIsRemoved() {
    // Volumes of another set and one volume of this name were there before the run.
    writeFile(path("v/old.7z.001"), "other set");
    writeFile(path("v/new.7z.001"), "was here");
    const ArchiverPartialOutput archive = ArchiverPartialOutput::forArchive(path("v/new.7z"));
    writeFile(path("v/new.7z"), "partial");
    writeFile(path("v/new.7z.002"), "partial");
    writeFile(path("v/new.7z.notes"), "not a volume");
    archive.discard();
    QCOMPARE(folderEntries(path("v")), QStringList({"new.7z.001", "new.7z.notes", "old.7z.001"}));
    QCOMPARE(readFile(path("v/new.7z.001")), QByteArray("was here"));

    writeFile(path("kept/out.zip"), "there before");
    const ArchiverPartialOutput existing = ArchiverPartialOutput::forArchive(path("kept/out.zip"));
    existing.discard();
    QCOMPARE(readFile(path("kept/out.zip")), QByteArray("there before"));

    writeFile(path("made/inner/x.txt"), "x");
    ArchiverPartialOutput::forFolder(path("made"), true).discard();
    QVERIFY(!QFileInfo::exists(path("made")));
    writeFile(path("old/x.txt"), "x");
    ArchiverPartialOutput::forFolder(path("old"), false).discard();
    QVERIFY(QFileInfo::exists(path("old/x.txt")));
  }
};

QUILLORA_TEST_MAIN(ArchiverPartialOutputTest)
#include "test_archiver_partial_output.moc"
