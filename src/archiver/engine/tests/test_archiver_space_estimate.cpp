// What an archive will take on the disk, told before extracting: whole blocks for every entry, and
// a gzip tar never decompressed whole just to learn its size.
#include "platform/testing/test_registry.h"

#include "archiver/engine/archiver_extraction_census.h"
#include "archiver/engine/archiver_space_estimate.h"
#include "archiver_runner_fixtures.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ArchiverRunnerFixtures;

class ArchiverSpaceEstimateTest : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString path(const QString& relative) const { return m_dir.filePath(relative); }

  // GNU tar behind a wrapper that notes each run, and whether it ran to its end or was ended.
  ArchiverToolTable recordingTools() const {
    ArchiverToolTable tools;
    tools.tar = path("tools/tar");
    if (!QFileInfo::exists(tools.tar))
      writeExecutable(tools.tar, "#!/bin/sh\n"
                                 "log='" + QFile::encodeName(path("runs")) + "'\n"
                                 "trap 'echo \"$1 ended\" >> \"$log\"; kill $child 2>/dev/null; exit 143' TERM\n"
                                 "/usr/bin/tar \"$@\" & child=$!\n"
                                 "wait $child; status=$?\n"
                                 "echo \"$1 finished\" >> \"$log\"\n"
                                 "exit $status\n");
    QFile::remove(path("runs"));
    return tools;
  }
  QStringList runs() const {
    return QString::fromUtf8(readFile(path("runs"))).split('\n', Qt::SkipEmptyParts);
  }

 private slots:
  void initTestCase() { QVERIFY(m_dir.isValid()); }

  void everyEntryTakesWholeBlocks_data() {
    QTest::addColumn<QList<qint64>>("sizes");
    QTest::addColumn<qint64>("block");
    QTest::addColumn<qint64>("onDisk");
    QTest::newRow("one byte") << QList<qint64>{1} << qint64(4096) << qint64(4096);
    QTest::newRow("empty, a folder, a link") << QList<qint64>{0, 0, 0} << qint64(4096) << qint64(3 * 4096);
    QTest::newRow("exactly a block, one more") << QList<qint64>{4096, 4097} << qint64(4096) << qint64(3 * 4096);
    QTest::newRow("30,000 one-byte files") << QList<qint64>(30000, 1) << qint64(4096) << qint64(30000) * 4096;
  }
  void everyEntryTakesWholeBlocks() {
    QFETCH(QList<qint64>, sizes);
    QFETCH(qint64, block);
    QFETCH(qint64, onDisk);
    QCOMPARE(archiverBytesOnDisk(sizes, block), onDisk);
  }

  void aGzipTarIsNeverDecompressedForItsSize() {
    // 3 MB that do not compress, then many small files: too big for the deflate bound to settle
    // it, small enough for the trailer's floor to fit.
    QVERIFY(runPython("import io, os, sys, tarfile\n"
                      "with tarfile.open(sys.argv[1], 'w:gz') as t:\n"
                      "    data = os.urandom(3 << 20)\n"
                      "    info = tarfile.TarInfo('noise.bin'); info.size = len(data); t.addfile(info, io.BytesIO(data))\n"
                      "    for i in range(2000):\n"
                      "        info = tarfile.TarInfo('small/%04d' % i); info.size = 1; t.addfile(info, io.BytesIO(b'x'))\n",
                      {path("mixed.tar.gz")}));
    ArchiverSpaceRequest request;
    request.archivePath = path("mixed.tar.gz");
    request.kind = ArchiverSupportedArchive::Kind::tarGzip;
    request.freeBytes = 50 << 20;
    request.blockBytes = 4096;

    // The floor fits: one entry is read, and what is written is left to the watch.
    ArchiverSpaceNeed need = archiverTarSpaceNeed(request, recordingTools());
    QCOMPARE(need.verdict, ArchiverSpaceNeed::Verdict::unknown);
    QCOMPARE(runs(), QStringList({"-tvf ended"}));

    // Past the trailer's floor: refused without running anything.
    request.freeBytes = 1 << 20;
    need = archiverTarSpaceNeed(request, recordingTools());
    QCOMPARE(need.verdict, ArchiverSpaceNeed::Verdict::tooBig);
    QVERIFY(need.atLeast && need.bytes > request.freeBytes);
    QCOMPARE(runs(), QStringList());

    // With room for anything it could hold, nothing is run either.
    request.freeBytes = qint64(1) << 40;
    need = archiverTarSpaceNeed(request, recordingTools());
    QCOMPARE(need.verdict, ArchiverSpaceNeed::Verdict::fits);
    QCOMPARE(runs(), QStringList());
  }

  void aPlainTarIsCountedInBlocks() {
    // 2,000 one-byte files: a 2 MB tar that takes 8 MB of 4 KiB blocks.
    QVERIFY(runPython("import io, sys, tarfile\n"
                      "with tarfile.open(sys.argv[1], 'w') as t:\n"
                      "    for i in range(2000):\n"
                      "        info = tarfile.TarInfo('f%04d' % i); info.size = 1; t.addfile(info, io.BytesIO(b'x'))\n",
                      {path("tiny.tar")}));
    ArchiverSpaceRequest request;
    request.archivePath = path("tiny.tar");
    request.kind = ArchiverSupportedArchive::Kind::tarPlain;
    request.blockBytes = 4096;
    request.freeBytes = 6 << 20;
    ArchiverSpaceNeed need = archiverTarSpaceNeed(request, recordingTools());
    QCOMPARE(need.verdict, ArchiverSpaceNeed::Verdict::tooBig);
    request.freeBytes = 9 << 20;
    need = archiverTarSpaceNeed(request, recordingTools());
    QCOMPARE(need.verdict, ArchiverSpaceNeed::Verdict::fits);
    QCOMPARE(need.bytes, qint64(2000) * 4096);
    QCOMPARE(need.entries, std::optional<qint64>(2000));
  }
};

QUILLORA_TEST_MAIN(ArchiverSpaceEstimateTest)
#include "test_archiver_space_estimate.moc"
