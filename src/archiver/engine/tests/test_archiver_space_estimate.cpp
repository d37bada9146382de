// What an archive will take on the disk, told before extracting: whole blocks for every entry, and
// a gzip tar never decompressed whole just to learn its size or to be shown.
#include "platform/testing/test_registry.h"

#include "archiver/engine/archiver_coordinator.h"
#include "archiver/engine/archiver_extraction_census.h"
#include "archiver/engine/archiver_space_estimate.h"
#include "archiver_coordinator_fixtures.h"
#include "archiver_runner_fixtures.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ArchiverRunnerFixtures;
using namespace ArchiverCoordinatorFixtures;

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

  void theWindowListsOnlyWhatItShowsAndTheExtractionReusesIt() {
    auto locator = makeLocator(path("home"), false);
    ArchiverCoordinator::Collaborators collaborators;
    collaborators.locator = locator.get();
    collaborators.tools = recordingTools();
    ArchiverCoordinator coordinator(collaborators);
    const auto inspect = [&](const QString& archive) {
      return *runToEnd<ArchiverArchiveInfo>([&](auto, auto done) { coordinator.inspectArchive(archive, {}, done); }).outcome;
    };

    // More entries than the window shows, then much to decompress: the listing stops there.
    QVERIFY(runPython("import io, os, sys, tarfile\n"
                      "with tarfile.open(sys.argv[1], 'w:gz', compresslevel=1) as t:\n"
                      "    for i in range(700):\n"
                      "        info = tarfile.TarInfo('f%04d' % i); info.size = 1; t.addfile(info, io.BytesIO(b'x'))\n"
                      "    data = os.urandom(48 << 20)\n"
                      "    info = tarfile.TarInfo('noise.bin'); info.size = len(data); t.addfile(info, io.BytesIO(data))\n",
                      {path("many.tar.gz")}));
    recordingTools();
    const auto many = inspect(path("many.tar.gz"));
    QVERIFY2(many.ok(), qPrintable(many.errorDescription()));
    QCOMPARE(many.value().members.size(), 500);
    QCOMPARE(many.value().memberCount, std::nullopt);
    QCOMPARE(many.value().warningMessage, std::optional<QString>("Listing truncated for display."));
    QCOMPARE(runs(), QStringList({"-tvf ended"}));

    // Listed whole by the window, a tar.gz too big for the deflate bound to settle is not read
    // again before it is extracted: one listing, then the extraction.
    const qint64 free = archiverFreeBytes(path(".")).value_or(0);
    const qint64 noise = free / (1032 * (1 + 4096 / 512)) + (4 << 20);
    if (noise > (96 << 20)) QSKIP("this disk is too big for an archive of a few megabytes to exceed the bound");
    QVERIFY(runPython("import io, os, sys, tarfile\n"
                      "with tarfile.open(sys.argv[1], 'w:gz', compresslevel=1) as t:\n"
                      "    data = os.urandom(int(sys.argv[2]))\n"
                      "    info = tarfile.TarInfo('noise.bin'); info.size = len(data); t.addfile(info, io.BytesIO(data))\n"
                      "    info = tarfile.TarInfo('note.txt'); info.size = 4; t.addfile(info, io.BytesIO(b'note'))\n",
                      {path("noise.tar.gz"), QString::number(noise)}));
    recordingTools();
    const auto whole = inspect(path("noise.tar.gz"));
    QVERIFY2(whole.ok(), qPrintable(whole.errorDescription()));
    QCOMPARE(whole.value().memberCount, std::optional<int>(2));
    ArchiverExtractJob job;
    job.archiveURL = path("noise.tar.gz");
    job.destinationDirectory = path("noise-out");
    const auto done = runToEnd<ArchiverCoordinator::Done>(
        [&](auto onProgress, auto completion) { coordinator.extractArchive(job, onProgress, completion); });
    QVERIFY(done.outcome && done.outcome->ok());
    QCOMPARE(readFile(path("noise-out/note.txt")), QByteArray("note"));
    QCOMPARE(runs(), QStringList({"-tvf finished"}));  // extracted in our own process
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

  // tar reads a compressed tar whatever its name: a tiny ".tar" may hold far more than its size.
  void aCompressedTarUnderAPlainNameIsListed_data() {
    QTest::addColumn<QString>("compressor");
    QTest::newRow("zstd") << "/usr/bin/zstd";
    QTest::newRow("gzip") << "/usr/bin/gzip";
  }
  void aCompressedTarUnderAPlainNameIsListed() {
    QFETCH(QString, compressor);
    const QString archive = path(QFileInfo(compressor).fileName() + "-inside.tar");
    QVERIFY(runPython("import io, subprocess, sys, tarfile\n"
                      "with open(sys.argv[1], 'wb') as out:\n"
                      "    packer = subprocess.Popen([sys.argv[2], '-1', '-c'], stdin=subprocess.PIPE, stdout=out)\n"
                      "    with tarfile.open(fileobj=packer.stdin, mode='w|') as t:\n"
                      "        info = tarfile.TarInfo('zeros.bin'); info.size = 64 << 20; t.addfile(info, io.BytesIO(bytes(64 << 20)))\n"
                      "    packer.stdin.close(); sys.exit(packer.wait())\n",
                      {archive, compressor}));
    QVERIFY(QFileInfo(archive).size() < (1 << 20));
    ArchiverSpaceRequest request;
    request.archivePath = archive;
    request.kind = ArchiverSupportedArchive::Kind::tarPlain;
    request.blockBytes = 4096;
    request.freeBytes = 16 << 20;
    const ArchiverSpaceNeed need = archiverTarSpaceNeed(request, recordingTools());
    QCOMPARE(need.verdict, ArchiverSpaceNeed::Verdict::tooBig);
    QVERIFY(need.bytes > request.freeBytes);
  }
};

QUILLORA_TEST_MAIN(ArchiverSpaceEstimateTest)
#include "test_archiver_space_estimate.moc"
