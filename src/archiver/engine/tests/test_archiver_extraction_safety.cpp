// What an extraction may never do to the user's files, driven through archiver-cli as a user's run
// would go: a cancel halfway, a disk too small, the process killed outright.
#include "platform/testing/test_registry.h"

#include "archiver/engine/archiver_staging_registry.h"
#include "archiver_runner_fixtures.h"
#include "platform/testing/test_build_paths.h"
#include "platform/testing/test_environment.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace ArchiverRunnerFixtures;

namespace {

// Archives whose listings claim far more than they hold (the bytes behind the claim never
// matter: the extraction must refuse before reading them).
const char* const kClaimingScript =
    "import gzip, io, struct, sys, tarfile, zipfile\n"
    "path, claim = sys.argv[1], int(sys.argv[2])\n"
    "if path.endswith('.zip'):\n"
    "    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z: z.writestr('bomb.bin', bytes(1 << 20))\n"
    "    data = bytearray(open(path, 'rb').read())\n"
    "    central = data.rfind(b'PK\\x01\\x02')\n"
    "    struct.pack_into('<I', data, central + 24, claim)\n"
    "    struct.pack_into('<I', data, 22, claim)\n"
    "    open(path, 'wb').write(data)\n"
    "else:\n"
    "    raw = io.BytesIO()\n"
    "    with tarfile.open(fileobj=raw, mode='w') as t:\n"
    "        info = tarfile.TarInfo('bomb.bin'); info.size = 1 << 20; t.addfile(info, io.BytesIO(bytes(1 << 20)))\n"
    "    packed = bytearray(gzip.compress(raw.getvalue(), 1))\n"
    "    struct.pack_into('<I', packed, len(packed) - 4, claim & 0xffffffff)\n"
    "    open(path, 'wb').write(packed)\n";

// Tar bombs as the tools write them, made without compressing gigabytes: one member of zeros,
// its data a compressed block repeated (deflate flushed to a fresh start after each block, so
// every block comes out the same, with the CRC worked out by arithmetic), or for the other
// compressors the same stream repeated (concatenated streams read as one).
const char* const kTarBombScript =
    "import bz2, lzma, struct, subprocess, sys, tarfile, zlib\n"
    "path, kind, size = sys.argv[1], sys.argv[2], int(sys.argv[3])\n"
    "info = tarfile.TarInfo('bomb.bin'); info.size = size; info.mtime = 1700000000\n"
    "header = info.tobuf(format=tarfile.GNU_FORMAT)\n"
    "tail = bytes(-size % 512) + bytes(1024)\n"
    "def times(matrix, vector):\n"
    "    total, i = 0, 0\n"
    "    while vector:\n"
    "        if vector & 1: total ^= matrix[i]\n"
    "        vector >>= 1; i += 1\n"
    "    return total\n"
    "def square(matrix): return [times(matrix, matrix[n]) for n in range(32)]\n"
    "def crc_with_zeros(crc, n):\n"
    "    crc ^= 0xffffffff\n"
    "    odd = [0xedb88320] + [1 << i for i in range(31)]\n"
    "    even = square(odd); odd = square(even)\n"
    "    while n:\n"
    "        even = square(odd)\n"
    "        if n & 1: crc = times(even, crc)\n"
    "        n >>= 1\n"
    "        if not n: break\n"
    "        odd = square(even)\n"
    "        if n & 1: crc = times(odd, crc)\n"
    "        n >>= 1\n"
    "    return crc ^ 0xffffffff\n"
    "with open(path, 'wb') as out:\n"
    "    if kind == 'gz':\n"
    "        chunk = 1 << 20\n"
    "        packer = zlib.compressobj(9, zlib.DEFLATED, -15)\n"
    "        out.write(b'\\x1f\\x8b\\x08\\x00\\x00\\x00\\x00\\x00\\x02\\xff')\n"
    "        out.write(packer.compress(header) + packer.flush(zlib.Z_FULL_FLUSH))\n"
    "        piece = packer.compress(bytes(chunk)) + packer.flush(zlib.Z_FULL_FLUSH)\n"
    "        full, rest = divmod(size, chunk)\n"
    "        out.write(piece * full)\n"
    "        end = bytes(rest) + tail\n"
    "        out.write(packer.compress(end) + packer.flush())\n"
    "        crc = zlib.crc32(end, crc_with_zeros(zlib.crc32(header), full * chunk))\n"
    "        out.write(struct.pack('<II', crc, (len(header) + full * chunk + len(end)) & 0xffffffff))\n"
    "    else:\n"
    "        def pack(data):\n"
    "            if kind == 'xz': return lzma.compress(data, preset=0)\n"
    "            if kind == 'bz2': return bz2.compress(data, 1)\n"
    "            return subprocess.run(['/usr/bin/zstd', '-q', '-1', '-c'], input=data, stdout=subprocess.PIPE, check=True).stdout\n"
    "        chunk = 1 << 24\n"
    "        full, rest = divmod(size, chunk)\n"
    "        out.write(pack(header))\n"
    "        piece = pack(bytes(chunk))\n"
    "        for _ in range(full): out.write(piece)\n"
    "        out.write(pack(bytes(rest) + tail))\n";

bool processGone(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray text = stat.readAll();
  const qsizetype close = text.lastIndexOf(')');
  return close < 0 || text.mid(close + 2, 1) == "Z";  // a zombie runs nothing any more
}

// The children of a process, through /proc (every thread's list).
QList<qint64> childrenOf(qint64 pid) {
  QList<qint64> children;
  for (const QString& task : QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    for (const QByteArray& child : readFile(QStringLiteral("/proc/%1/task/%2/children").arg(pid).arg(task)).split(' '))
      if (child.trimmed().toLongLong() > 0) children << child.trimmed().toLongLong();
  return children;
}

QByteArray commandOf(qint64 pid) { return readFile(QStringLiteral("/proc/%1/comm").arg(pid)).trimmed(); }

// The first of our working folders directly inside `folder`.
QString workingFolderIn(const QString& folder) {
  for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
    if (ArchiverStagingRegistry::isWorkingFolderName(name)) return QDir(folder).filePath(name);
  return {};
}

// The non-empty files of a tree, by relative path.
QStringList nonEmptyFiles(const QString& folder) {
  QStringList files;
  QDirIterator walk(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (walk.hasNext()) {
    const QString file = walk.next();
    if (QFileInfo(file).size() > 0) files << QDir(folder).relativeFilePath(file);
  }
  return files;
}

}  // namespace

class ArchiverExtractionSafetyTest : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString path(const QString& relative) const { return m_dir.filePath(relative); }
  QString cli() const { return testBuildPath(ARCHIVER_CLI_PATH); }

  void startCli(QProcess& process, const QStringList& arguments) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", path("home"));
    environment.insert("XDG_DATA_HOME", path("home/.local/share"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(cli(), arguments);
  }

  struct SmallDiskRun {
    bool skipped = false;
    QString output;           // archiver-cli's, then what the disk held
    qint64 peakKiB = -1;      // the most the disk held while the run went on
    qint64 usedKiBAfter = -1;
    qint64 inodesBefore = -1;  // in use once `prepare` had run
    qint64 inodePeak = -1;
    QStringList leftEntries;  // on the disk once the run was over
  };

  // Runs archiver-cli with `arguments` and a destination on a tmpfs of its own (a private mount
  // namespace: no privileges needed where user namespaces are allowed), looking at the disk's use
  // every few milliseconds while it runs.
  // `prepare`, when given, runs in the disk (its working folder) before archiver-cli.
  // `inodes`, when given, is all the files the disk can hold.
  SmallDiskRun onSmallDisk(int megabytes, const QStringList& arguments, const QString& destinationOnDisk,
                           const QString& prepare = {}, int inodes = 0) const {
    const QString disk = path("disk-" + QString(QTest::currentTestFunction()) + "-" +
                              QString(QTest::currentDataTag()).remove(QRegularExpression("[^a-z0-9]")));
    QDir().mkpath(disk);
    const QString script = QString(
        "mount -t tmpfs -o size=%1m%3 none \"$DISK\" || exit 77\n"
        "(cd \"$DISK\" && %2) || exit 78\n"
        "peak=0\n"
        "inodes=$(df --output=iused \"$DISK\" | tail -1); ipeak=$inodes\n"
        "echo \"inodes before: $inodes\"\n"
        "\"$@\" > \"$DISK.log\" 2>&1 &\n"
        "run=$!\n"
        "while kill -0 $run 2>/dev/null; do\n"
        "  set -- $(df -k --output=used,iused \"$DISK\" | tail -1)\n"
        "  [ $1 -gt $peak ] && peak=$1; [ $2 -gt $ipeak ] && ipeak=$2; sleep 0.005\n"
        "done\n"
        "wait $run; status=$?\n"
        "cat \"$DISK.log\"\n"
        "used=$(df -k --output=used \"$DISK\" | tail -1); [ $used -gt $peak ] && peak=$used\n"
        "echo \"left: $(ls -A \"$DISK\" | tr '\\n' ' ')\"\n"
        "[ -d \"$DISK/out\" ] && echo \"destination: $(cd \"$DISK/out\" && find . -mindepth 1 | cut -c3- | sort | tr '\\n' ' ')| $(cat \"$DISK/out/d00/f00000\" \"$DISK/out/mine.txt\" 2>/dev/null | tr '\\n' ' ')\"\n"
        "echo \"used: $used\"\n"
        "echo \"peak: $peak\"\n"
        "echo \"inode peak: $ipeak\"\n"
        "exit $status\n")
        .arg(megabytes)
        .arg(prepare.isEmpty() ? QStringLiteral("true") : prepare)
        .arg(inodes > 0 ? QString(",nr_inodes=%1").arg(inodes) : QString());
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISK", disk);
    environment.insert("HOME", path("home"));
    environment.insert("XDG_DATA_HOME", path("home/.local/share"));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start("/usr/bin/unshare", QStringList{"-r", "-m", "/bin/sh", "-c", script, "sh", cli()} + arguments +
                                      QStringList{disk + destinationOnDisk});
    SmallDiskRun result;
    if (!run.waitForFinished(120000)) {
      run.kill();
      run.waitForFinished();
    }
    result.output = QString::fromUtf8(run.readAll());
    if (run.exitCode() == 77 || result.output.contains("unshare:")) {
      result.skipped = true;
      return result;
    }
    for (const QString& line : result.output.split('\n')) {
      if (line.startsWith("peak: ")) result.peakKiB = line.mid(6).toLongLong();
      if (line.startsWith("used: ")) result.usedKiBAfter = line.mid(6).toLongLong();
      if (line.startsWith("inodes before: ")) result.inodesBefore = line.mid(15).toLongLong();
      if (line.startsWith("inode peak: ")) result.inodePeak = line.mid(12).toLongLong();
      if (line.startsWith("left: ")) result.leftEntries = line.mid(6).split(' ', Qt::SkipEmptyParts);
    }
    return result;
  }
  SmallDiskRun extractOnSmallDisk(const QString& archive, int megabytes, bool withoutSevenZip,
                                  const QString& prepare = {}, int inodes = 0) const {
    QStringList arguments{"extract", archive};
    if (withoutSevenZip) arguments << "--no-7zip";
    return onSmallDisk(megabytes, arguments << "--dest", "/out", prepare, inodes);
  }

  // Waits until the tool has written part of big.bin into the private folder inside `destination`.
  bool waitForHalfWrittenFile(const QString& destination, QProcess& process) const {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000 && process.state() != QProcess::NotRunning) {
      const QString working = workingFolderIn(destination);
      if (!working.isEmpty() && QFileInfo(working + "/big.bin").size() > 8 * 1024 * 1024) return true;
      QThread::msleep(5);
    }
    return false;
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(QFileInfo::exists(cli()));
    QDir().mkpath(path("src"));
    QVERIFY(writeWordsFile(path("src/big.bin"), 160 * 1024 * 1024));
    QVERIFY(runCapturedTool("/usr/bin/zip", {"-q", "-1", "-j", path("big.zip"), path("src/big.bin")}).succeeded());
    // Deflate inside 7Z: as quick to make as the ZIP, and slow enough to unpack.
    QVERIFY(runCapturedTool("/usr/bin/7zz", {"a", "-bd", "-m0=Deflate", "-mx1", path("big.7z"), path("src/big.bin")}).succeeded());
    QVERIFY(runCapturedTool("/usr/bin/tar", {"-czf", path("big.tar.gz"), "-C", path("src"), "big.bin"}).succeeded());
    // A link first: GNU tar reads this one, and its gzip behind it.
    QVERIFY(QFile::link("big.bin", path("src/link")));
    QVERIFY(runCapturedTool("/usr/bin/tar", {"-cf", path("big-link.tar.gz"), "-I", "gzip -1", "-C", path("src"), "link", "big.bin"})
                .succeeded());
  }

  void cancelHalfwayLeavesTheUsersFileAsItWas_data() {
    QTest::addColumn<QString>("archive");
    QTest::addColumn<bool>("withoutSevenZip");
    for (const char* archive : {"big.zip", "big.7z", "big.tar.gz"})
      for (const bool without : {false, true})
        QTest::newRow(qPrintable(QString("%1%2").arg(archive, without ? ", --no-7zip" : ""))) << archive << without;
  }
  void cancelHalfwayLeavesTheUsersFileAsItWas() {
    QFETCH(QString, archive);
    QFETCH(bool, withoutSevenZip);
    const QString destination = path("cancel/" + QString(QTest::currentDataTag()).remove(QRegularExpression("[^a-z0-9]")));
    writeFile(destination + "/big.bin", "PRECIOUS\n");
    QStringList arguments{"extract", path(archive), "--dest", destination, "--replace"};
    if (withoutSevenZip) arguments << "--no-7zip";
    QProcess run;
    startCli(run, arguments);
    QVERIFY(run.waitForStarted());
    if (withoutSevenZip && archive.endsWith(".7z")) {
      // Nothing can read it: refused at once, and the file is untouched.
      QVERIFY(run.waitForFinished(30000));
      QVERIFY(run.readAll().contains("error: 7-Zip was not found."));
    } else {
      // Cancelled (Ctrl+C) once the tool has written part of big.bin.
      QVERIFY2(waitForHalfWrittenFile(destination, run), "the tool never got halfway");
      ::kill(pid_t(run.processId()), SIGINT);
      QVERIFY(run.waitForFinished(30000));
      const QByteArray output = run.readAll();
      QVERIFY2(output.contains("error: Cancelled."), output.constData());
    }
    QCOMPARE(readFile(destination + "/big.bin"), QByteArray("PRECIOUS\n"));
    QCOMPARE(nonEmptyFiles(destination), QStringList({"big.bin"}));
    QCOMPARE(QDir(destination).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList({"big.bin"}));
  }

  void aBombIsRefusedBeforeAnythingIsWritten_data() {
    QTest::addColumn<QString>("archive");
    QTest::addColumn<bool>("withoutSevenZip");
    QTest::addColumn<int>("diskMegabytes");
    QTest::addColumn<qint64>("unpacked");
    const qint64 twoGiB = qint64(2) << 30;
    // Archives whose listings claim 2 GiB they do not hold.
    QTest::newRow("zip") << "bomb.zip" << false << 50 << twoGiB;
    QTest::newRow("zip, --no-7zip") << "bomb.zip" << true << 50 << twoGiB;
    QTest::newRow("tar.gz claiming") << "claim.tar.gz" << false << 50 << twoGiB;
    // Real ones: what they unpack to is only known by reading them.
    QTest::newRow("7z") << "bomb.7z" << false << 50 << twoGiB;
    QTest::newRow("tar.xz") << "bomb.tar.xz" << false << 50 << twoGiB;
    QTest::newRow("tar.bz2") << "bomb.tar.bz2" << false << 50 << twoGiB;
    QTest::newRow("tar.zst") << "bomb.tar.zst" << false << 50 << twoGiB;
    // Compressed, under a plain tar's name: tar reads them all the same.
    QTest::newRow("zstd tar named .tar") << "bomb-zst.tar" << false << 50 << twoGiB;
    QTest::newRow("gzip tar named .tar") << "bomb-gz.tar" << false << 50 << twoGiB;
    // Past 4 GiB, where gzip's own record of the size wraps round (to 104 MiB here).
    QTest::newRow("tar.gz past 4 GiB") << "big.tar.gz" << false << 200 << (qint64(4100) << 20) + (qint64(100) << 20);
    // 7-Zip lists the wrapped size of a plain gzip: the stream is counted, up to the free space.
    QTest::newRow("gz past 4 GiB") << "big.gz" << false << 200 << (qint64(4100) << 20) + (qint64(100) << 20);
  }
  void aBombIsRefusedBeforeAnythingIsWritten() {
    QFETCH(QString, archive);
    QFETCH(bool, withoutSevenZip);
    QFETCH(int, diskMegabytes);
    QFETCH(qint64, unpacked);
    const QString bomb = path("bombs/" + archive);
    QDir().mkpath(path("bombs"));
    if (!QFileInfo::exists(bomb)) {
      if (archive.endsWith(".7z")) {
        // 7-Zip checks its headers, so a size cannot be claimed: 2 GiB of zeros, read from holes.
        const QString zeros = path("zeros.bin");
        QFile sparse(zeros);
        QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(unpacked));
        sparse.close();
        QVERIFY(runCapturedTool("/usr/bin/7zz", {"a", "-bd", "-mx1", bomb, zeros}).succeeded());
        QFile::remove(zeros);
      } else if (archive.startsWith("bomb.tar.") || archive.startsWith("big.")) {
        QVERIFY(runPython(kTarBombScript, {bomb, archive.section('.', -1), QString::number(unpacked)}));
      } else if (archive.startsWith("bomb-")) {
        QVERIFY(runPython(kTarBombScript, {bomb, archive.section('-', 1).section('.', 0, 0), QString::number(unpacked)}));
      } else {
        QVERIFY(runPython(kClaimingScript, {bomb, QString::number(unpacked)}));
      }
    }
    const SmallDiskRun run = extractOnSmallDisk(bomb, diskMegabytes, withoutSevenZip);
    if (run.skipped) QSKIP("no private mounts here");
    qInfo().noquote() << run.output.split('\n').filter(QRegularExpression("^error: ")).join(' ') << "| peak" << run.peakKiB << "KiB";
    if (archive.endsWith(".gz") && !archive.endsWith(".tar.gz")) {
      // Counted, the size is only known to be past the free space: never two numbers that look equal.
      QVERIFY2(run.output.contains(QString("error: Not enough space: the archive unpacks to more than the %1 the destination has free.")
                                       .arg(QLocale().formattedDataSize(qint64(diskMegabytes) << 20))),
               qPrintable(run.output));
    } else {
      QVERIFY2(run.output.contains("error: Not enough space: the archive unpacks to "), qPrintable(run.output));
      QVERIFY2(run.output.contains("and the destination has only"), qPrintable(run.output));
    }
    // Nothing was written, at any moment: the disk stayed empty (a folder entry at most).
    QVERIFY2(run.peakKiB <= 4, qPrintable(run.output));
    QVERIFY2(run.leftEntries.isEmpty(), qPrintable(run.output));
  }

  void anArchiveOfUnknownSizeIsStoppedBeforeTheDiskIsFull() {
    // A bzip2 stream records no size, so the space is watched while 7-Zip unpacks it.
    const QString archive = path("bombs/zeros.bin.bz2");
    QDir().mkpath(path("bombs"));
    if (!QFileInfo::exists(archive))
      QVERIFY(runPython("import bz2, sys\n"
                        "with bz2.open(sys.argv[1], 'wb', 1) as out:\n"
                        "    for _ in range(256): out.write(bytes(1 << 20))\n",
                        {archive}));
    const SmallDiskRun run = extractOnSmallDisk(archive, 50, false);
    if (run.skipped) QSKIP("no private mounts here");
    QVERIFY2(run.output.contains("error: Not enough space: the archive unpacks to more than"), qPrintable(run.output));
    // Stopped with room to spare, and what it wrote is gone.
    QVERIFY2(run.peakKiB < 50 * 1024 - 1024, qPrintable(run.output));
    QVERIFY2(run.leftEntries.isEmpty() && run.usedKiBAfter == 0, qPrintable(run.output));
  }

  // zstd from a pipe records no size, and 7-Zip opens such a stream under any name: what it
  // unpacks to is counted before anything is written, so the disk is never in danger.
  void aStreamThatHidesItsSizeIsCountedFirst_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("diskMegabytes");
    for (const char* name : {"photos.zip", "photos.7z", "photos.gz", "photos.zst"})
      for (const int megabytes : {50, 200}) QTest::newRow(qPrintable(QString("%1, %2 MB").arg(name).arg(megabytes))) << name << megabytes;
  }
  void aStreamThatHidesItsSizeIsCountedFirst() {
    QFETCH(QString, name);
    QFETCH(int, diskMegabytes);
    const QString stream = path("hidden/zeros.zst");
    QDir().mkpath(path("hidden"));
    if (!QFileInfo::exists(stream))
      QVERIFY(runCapturedTool("/bin/sh", {"-c", "head -c 256M /dev/zero | /usr/bin/zstd -q -1 > \"$1\"", "sh", stream}).succeeded());
    const QString archive = path("hidden/" + name);
    if (!QFileInfo::exists(archive)) QVERIFY(QFile::copy(stream, archive));
    const SmallDiskRun run = extractOnSmallDisk(archive, diskMegabytes, false, "mkdir out && echo mine > out/mine.txt");
    if (run.skipped) QSKIP("no private mounts here");
    const QStringList errors = run.output.split('\n').filter(QRegularExpression("^error: "));
    QVERIFY2(errors.size() == 1, qPrintable(run.output));
    qInfo().noquote() << errors.first() << "| peak" << run.peakKiB << "KiB";
    QVERIFY2(errors.first().startsWith("error: Not enough space: the archive unpacks to more than the "), qPrintable(run.output));
    QVERIFY2(run.peakKiB <= (diskMegabytes - 4) * 1024, qPrintable(run.output));
    QCOMPARE(run.leftEntries, QStringList({"out"}));
    QVERIFY2(run.output.section("destination:", 1).startsWith(" mine.txt | mine \n"), qPrintable(run.output));
  }

  // Every entry takes an inode however small: 30,000 empty files cannot go where only 3,000 fit,
  // and the listing knows it before anything is written.
  void moreEntriesThanTheDiskHasInodesAreRefused_data() {
    QTest::addColumn<QString>("archive");
    QTest::addColumn<bool>("withoutSevenZip");
    for (const char* archive : {"many.tar.gz", "many.tar.xz", "many.zip", "many.7z"}) QTest::newRow(archive) << archive << false;
    QTest::newRow("many.zip, --no-7zip") << "many.zip" << true;
    // 2,500 one-byte files, each in a folder of its own that the archive does not list: 5,000 inodes.
    for (const char* archive : {"folders.tar.gz", "folders.zip"}) QTest::newRow(archive) << archive << false;
    QTest::newRow("folders.zip, --no-7zip") << "folders.zip" << true;
  }
  void moreEntriesThanTheDiskHasInodesAreRefused() {
    QFETCH(QString, archive);
    QFETCH(bool, withoutSevenZip);
    const QString made = path("inodes/" + archive);
    QDir().mkpath(path("inodes"));
    if (!QFileInfo::exists(made)) {
      const char* script =
          "import io, os, subprocess, sys, tarfile, zipfile\n"
          "path = sys.argv[1]\n"
          "names = ['d%02d/f%05d' % (i % 30, i) for i in range(30000)]\n"
          "data = b''\n"
          "if 'folders' in path: names, data = ['d%04d/f' % i for i in range(2500)], b'x'\n"
          "if path.endswith('.zip'):\n"
          "    with zipfile.ZipFile(path, 'w') as z:\n"
          "        for n in names: z.writestr(n, data)\n"
          "elif path.endswith('.7z'):\n"
          "    tree = path + '.tree'\n"
          "    for n in names:\n"
          "        os.makedirs(os.path.join(tree, os.path.dirname(n)), exist_ok=True); open(os.path.join(tree, n), 'w').close()\n"
          "    subprocess.run(['/usr/bin/7zz', 'a', '-bd', '-bso0', path, '.'], cwd=tree, check=True)\n"
          "else:\n"
          "    with tarfile.open(path, 'w:gz' if path.endswith('.gz') else 'w:xz') as t:\n"
          "        for n in names:\n"
          "            info = tarfile.TarInfo(n); info.size = len(data); t.addfile(info, io.BytesIO(data))\n";
      QVERIFY(runPython(script, {made}));
    }
    const SmallDiskRun run = extractOnSmallDisk(made, 200, withoutSevenZip, "mkdir out && echo mine > out/mine.txt", 3000);
    if (run.skipped) QSKIP("no private mounts here");
    const QStringList errors = run.output.split('\n').filter(QRegularExpression("^error: "));
    QVERIFY2(errors.size() == 1, qPrintable(run.output));
    qInfo().noquote() << errors.first() << "| inodes" << run.inodesBefore << "then at most" << run.inodePeak;
    QVERIFY2(errors.first().startsWith("error: Not enough space: the archive holds ") &&
                 errors.first().contains("the destination has room for"),
             qPrintable(run.output));
    // Refused before anything was made: not one inode more at any moment.
    QVERIFY2(run.inodesBefore > 0 && run.inodePeak == run.inodesBefore, qPrintable(run.output));
    QVERIFY2(run.output.section("destination:", 1).startsWith(" mine.txt | mine \n"), qPrintable(run.output));
  }

  // A gzip trailer that claims a tar of 1 MiB for one of 30,000 entries: nothing counts them
  // first, and the inodes are watched while tar makes them.
  void entriesAHiddenCountWouldTakeAreStoppedBeforeTheInodesRunOut() {
    const QString made = path("inodes/hiding.tar.gz");
    QDir().mkpath(path("inodes"));
    if (!QFileInfo::exists(made))
      QVERIFY(runPython("import io, struct, sys, tarfile\n"
                        "raw = io.BytesIO()\n"
                        "with tarfile.open(fileobj=raw, mode='w:gz') as t:\n"
                        "    for i in range(30000): t.addfile(tarfile.TarInfo('d%02d/f%05d' % (i % 30, i)))\n"
                        "data = bytearray(raw.getvalue())\n"
                        "struct.pack_into('<I', data, len(data) - 4, 1 << 20)\n"
                        "open(sys.argv[1], 'wb').write(data)\n",
                        {made}));
    const SmallDiskRun run = extractOnSmallDisk(made, 200, true, "mkdir out && echo mine > out/mine.txt", 3000);
    if (run.skipped) QSKIP("no private mounts here");
    const QStringList errors = run.output.split('\n').filter(QRegularExpression("^error: "));
    QVERIFY2(errors.size() == 1, qPrintable(run.output));
    qInfo().noquote() << errors.first() << "| inodes" << run.inodesBefore << "then at most" << run.inodePeak;
    QVERIFY2(errors.first().startsWith("error: Not enough space: the archive holds more items than the ") &&
                 errors.first().contains("stopped before the disk was full"),
             qPrintable(run.output));
    QVERIFY2(run.inodePeak < 3000, qPrintable(run.output));
    QVERIFY2(run.output.section("destination:", 1).startsWith(" mine.txt | mine \n"), qPrintable(run.output));
  }

  void noExtractionFillsTheDisk_data() {
    QTest::addColumn<QString>("archive");
    QTest::addColumn<bool>("withoutSevenZip");
    // A listing that says 1,000 bytes for a member that inflates to 120 MB, and archives of many
    // one-byte files (each takes a whole block of the disk, whatever its listed size).
    for (const char* archive : {"lying.zip", "tiny-files.tar.gz", "tiny-files.zip"})
      for (const bool without : {false, true})
        QTest::newRow(qPrintable(QString("%1%2").arg(archive, without ? ", --no-7zip" : ""))) << archive << without;
  }
  void noExtractionFillsTheDisk() {
    QFETCH(QString, archive);
    QFETCH(bool, withoutSevenZip);
    const QString made = path("filling/" + archive);
    QDir().mkpath(path("filling"));
    if (!QFileInfo::exists(made)) {
      if (archive == "lying.zip")
        QVERIFY(runPython("import struct, sys, zipfile\n"
                          "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z: z.writestr('big.bin', bytes(120_000_000))\n"
                          "data = bytearray(open(sys.argv[1], 'rb').read())\n"
                          "struct.pack_into('<I', data, 22, 1000)\n"
                          "struct.pack_into('<I', data, data.rfind(b'PK\\x01\\x02') + 24, 1000)\n"
                          "open(sys.argv[1], 'wb').write(data)\n",
                          {made}));
      else
        QVERIFY(runPython("import io, sys, tarfile, zipfile\n"
                          "names = ['d%02d/f%05d' % (i % 30, i) for i in range(30000)]\n"
                          "if sys.argv[1].endswith('.zip'):\n"
                          "    with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                          "        for n in names: z.writestr(n, b'x')\n"
                          "else:\n"
                          "    with tarfile.open(sys.argv[1], 'w:gz') as t:\n"
                          "        for n in names:\n"
                          "            info = tarfile.TarInfo(n); info.size = 1; t.addfile(info, io.BytesIO(b'x'))\n",
                          {made}));
    }
    // The destination already holds the user's own files.
    const SmallDiskRun run =
        extractOnSmallDisk(made, 50, withoutSevenZip, "mkdir out && echo mine > out/mine.txt && mkdir out/d00 && echo old > out/d00/f00000");
    if (run.skipped) QSKIP("no private mounts here");
    const QStringList errors = run.output.split('\n').filter(QRegularExpression("^error: "));
    QVERIFY2(errors.size() == 1, qPrintable(run.output));
    qInfo().noquote() << errors.first() << "| peak" << run.peakKiB << "KiB";
    // 7-Zip stops at the size the listing gives and finds the data wrong there: the disk is never
    // in danger, and the archive is what it says, damaged.
    if (archive == "lying.zip" && !withoutSevenZip)
      QVERIFY2(errors.first().startsWith("error: The archive is damaged"), qPrintable(run.output));
    else
      QVERIFY2(errors.first().startsWith("error: Not enough space: the archive unpacks to "), qPrintable(run.output));
    QVERIFY2(!run.output.contains("Extraction complete") && !run.output.contains("No space left"), qPrintable(run.output));
    QVERIFY2(run.peakKiB <= 46 * 1024, qPrintable(run.output));
    QCOMPARE(run.leftEntries, QStringList({"out"}));
    // What the destination held is all it holds, as it was.
    const QString listed = run.output.section("destination:", 1);
    QVERIFY2(listed.startsWith(" d00 d00/f00000 mine.txt | old mine \n"), qPrintable(run.output));
  }

  // Listings that say the run fits, and then unpack to far more: a gzip trailer claiming 45 MiB
  // of a tar holding 120 MiB (its first entry small, so only the trailer tells), zip headers
  // claiming 46 MiB of the same. Believed, they would let the
  // disk fill; the watch keeps its last reserve whatever they claim.
  void aSizeClaimedToFitNeverFillsTheDisk_data() {
    QTest::addColumn<QString>("archive");
    QTest::addColumn<bool>("withoutSevenZip");
    QTest::newRow("tar.gz") << "claims45.tar.gz" << false;
    QTest::newRow("zip, --no-7zip") << "claims46.zip" << true;
  }
  void aSizeClaimedToFitNeverFillsTheDisk() {
    QFETCH(QString, archive);
    QFETCH(bool, withoutSevenZip);
    const QString made = path("claims/" + archive);
    QDir().mkpath(path("claims"));
    if (!QFileInfo::exists(made))
      QVERIFY(runPython("import io, struct, sys, tarfile, zipfile, zlib\n"
                        "path, big = sys.argv[1], bytes(120 << 20)\n"
                        "if path.endswith('.zip'):\n"
                        "    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z: z.writestr('big.bin', big)\n"
                        "    data = bytearray(open(path, 'rb').read())\n"
                        "    struct.pack_into('<I', data, 22, 46 << 20)\n"
                        "    struct.pack_into('<I', data, data.rfind(b'PK\\x01\\x02') + 24, 46 << 20)\n"
                        "    open(path, 'wb').write(data)\n"
                        "else:\n"
                        "    raw = io.BytesIO()\n"
                        "    with tarfile.open(fileobj=raw, mode='w') as t:\n"
                        "        info = tarfile.TarInfo('first.txt'); info.size = 5; t.addfile(info, io.BytesIO(b'first'))\n"
                        "        info = tarfile.TarInfo('big.bin'); info.size = len(big); t.addfile(info, io.BytesIO(big))\n"
                        "    data = raw.getvalue()\n"
                        "    packer = zlib.compressobj(9, zlib.DEFLATED, -15)\n"
                        "    with open(path, 'wb') as out:\n"
                        "        out.write(b'\\x1f\\x8b\\x08\\x00\\x00\\x00\\x00\\x00\\x02\\xff' + packer.compress(data) + packer.flush())\n"
                        "        out.write(struct.pack('<II', zlib.crc32(data), 45 << 20))\n",
                        {made}));
    const SmallDiskRun run = extractOnSmallDisk(made, 50, withoutSevenZip);
    if (run.skipped) QSKIP("no private mounts here");
    const QStringList errors = run.output.split('\n').filter(QRegularExpression("^error: "));
    QVERIFY2(errors.size() == 1, qPrintable(run.output));
    qInfo().noquote() << errors.first() << "| peak" << run.peakKiB << "KiB";
    QVERIFY2(errors.first().startsWith("error: Not enough space: the archive unpacks to more than the ") &&
                 errors.first().contains("stopped before the disk was full"),
             qPrintable(run.output));
    // Room was left at every moment, so what the message says is so.
    QVERIFY2(run.peakKiB < 50 * 1024 - 256, qPrintable(run.output));
    QVERIFY2(run.leftEntries.isEmpty() && run.usedKiBAfter == 0, qPrintable(run.output));
  }

  // What fits is extracted, however little room it leaves: the watch ends only a run that writes
  // more than its listing said.
  void anArchiveThatFitsTightlyIsExtracted_data() {
    QTest::addColumn<QString>("archive");
    QTest::addColumn<bool>("withoutSevenZip");
    for (const char* archive : {"tight.zip", "tight.7z", "tight.tar.gz"})
      for (const bool without : {false, true})
        if (!(without && !QString(archive).endsWith(".zip")))
          QTest::newRow(qPrintable(QString("%1%2").arg(archive, without ? ", --no-7zip" : ""))) << archive << without;
  }
  void anArchiveThatFitsTightlyIsExtracted() {
    QFETCH(QString, archive);
    QFETCH(bool, withoutSevenZip);
    const QString made = path("tight/" + archive);
    if (!QFileInfo::exists(made)) {
      QDir().mkpath(path("tight/src"));
      if (!QFileInfo::exists(path("tight/src/words.txt")))
        QVERIFY(writeWordsFile(path("tight/src/words.txt"), 44 * 1024 * 1024));
      if (archive.endsWith(".zip"))
        QVERIFY(runCapturedTool("/usr/bin/zip", {"-q", "-1", "-j", made, path("tight/src/words.txt")}).succeeded());
      else if (archive.endsWith(".tar.gz"))
        QVERIFY(runCapturedTool("/usr/bin/tar", {"-czf", made, "-C", path("tight/src"), "words.txt"}).succeeded());
      else
        QVERIFY(runCapturedTool("/usr/bin/7zz", {"a", "-bd", "-mx1", made, path("tight/src/words.txt")}).succeeded());
    }
    const SmallDiskRun run = extractOnSmallDisk(made, 50, withoutSevenZip);
    if (run.skipped) QSKIP("no private mounts here");
    QVERIFY2(run.output.contains("Extraction complete") && !run.output.contains("error: "), qPrintable(run.output));
    QVERIFY2(run.leftEntries == QStringList({"out"}), qPrintable(run.output));
  }

  void aFullDiskIsToldInPlainWords_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    const QString items = path("src/noise.bin");
    // Random bytes do not compress: the archive is found too big only as it is written, and the
    // watch ends the tool before the disk is full.
    const QString stopped = "Not enough space: the archive takes more than the ";
    QTest::newRow("zip, --no-7zip") << QStringList{"create", "--format", "zip", "--level", "low", "--no-7zip", "--items", items, "--dest"}
                                    << stopped;
    QTest::newRow("7z") << QStringList{"create", "--format", "7z", "--level", "low", "--items", items, "--dest"} << stopped;
    QTest::newRow("tar") << QStringList{"create", "--format", "tar", "--level", "low", "--items", items, "--dest"} << stopped;
    // A listing that claims 1 KiB for 100 MiB: unzip finds out only as it writes, and the watch
    // ends it before the disk is full.
    QTest::newRow("unzip") << QStringList{"extract", path("lie.zip"), "--no-7zip", "--dest"}
                           << QString("Not enough space: the archive unpacks to more than the ");
  }
  void aFullDiskIsToldInPlainWords() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    if (!QFileInfo::exists(path("src/noise.bin"))) {
      QFile random("/dev/urandom");
      QVERIFY(random.open(QIODevice::ReadOnly));
      writeFile(path("src/noise.bin"), random.read(40 * 1024 * 1024));
    }
    if (!QFileInfo::exists(path("lie.zip")))
      QVERIFY(runPython("import struct, sys, zipfile\n"
                        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z: z.writestr('big.bin', bytes(100 << 20))\n"
                        "data = bytearray(open(sys.argv[1], 'rb').read())\n"
                        "struct.pack_into('<I', data, 22, 1024)\n"
                        "struct.pack_into('<I', data, data.rfind(b'PK\\x01\\x02') + 24, 1024)\n"
                        "open(sys.argv[1], 'wb').write(data)\n",
                        {path("lie.zip")}));
    const SmallDiskRun run = onSmallDisk(20, arguments, arguments.first() == "create" ? "/noise.archive" : "/out");
    if (run.skipped) QSKIP("no private mounts here");
    const QStringList errors = run.output.split('\n').filter(QRegularExpression("^error: "));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith("error: " + expected), qPrintable(run.output));
    // Never the tool's own words, its status or our working folder's name.
    for (const char* raw : {"errno", "exit code", "status", "Continue?", "(y/n", ".quillora", "No space left", "zip I/O"})
      QVERIFY2(!errors.first().contains(raw), qPrintable(run.output));
    QVERIFY2(run.leftEntries.isEmpty(), qPrintable(run.output));
    // Other programs write to the same disk: it is never filled to its last block.
    qInfo().noquote() << errors.first() << "| peak" << run.peakKiB << "of" << 20 * 1024 << "KiB";
    QVERIFY2(run.peakKiB < 20 * 1024, qPrintable(run.output));
  }

  // The watch that ends a creation too big for the disk lets one that fits go on to its end.
  void aCreationThatFitsASmallDiskIsKept_data() {
    QTest::addColumn<QStringList>("arguments");
    const QString items = path("fits/noise.bin");
    QTest::newRow("zip, --no-7zip") << QStringList{"create", "--format", "zip", "--level", "low", "--no-7zip", "--items", items, "--dest"};
    QTest::newRow("zip") << QStringList{"create", "--format", "zip", "--level", "high", "--items", items, "--dest"};
    QTest::newRow("7z") << QStringList{"create", "--format", "7z", "--level", "low", "--items", items, "--dest"};
    QTest::newRow("tar") << QStringList{"create", "--format", "tar", "--level", "low", "--items", items, "--dest"};
  }
  void aCreationThatFitsASmallDiskIsKept() {
    QFETCH(QStringList, arguments);
    if (!QFileInfo::exists(path("fits/noise.bin"))) {
      QFile random("/dev/urandom");
      QVERIFY(random.open(QIODevice::ReadOnly));
      writeFile(path("fits/noise.bin"), random.read(12 * 1024 * 1024));
    }
    const SmallDiskRun run = onSmallDisk(20, arguments, "/noise.archive");
    if (run.skipped) QSKIP("no private mounts here");
    QVERIFY2(!run.output.contains("error: "), qPrintable(run.output));
    QVERIFY2(run.leftEntries == QStringList({"noise.archive"}), qPrintable(run.output));
  }

  // What takes a known size (a split file joined, an archive stored without compression) is
  // refused before a byte of it is written when it cannot fit.
  void whatCannotFitIsRefusedBeforeItIsWritten_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    const QStringList parts{path("parts/joined.bin.001"), path("parts/joined.bin.002"), path("parts/joined.bin.003")};
    QTest::newRow("combine") << QStringList{"combine"} + parts + QStringList{"--dest"}
                             << "Not enough space: the joined file takes 60";
    for (const char* format : {"zip", "7z", "tar"})
      QTest::newRow(qPrintable(QString("%1, stored").arg(format)))
          << QStringList{"create", "--format", format, "--level", "none", "--items"} + parts + QStringList{"--dest"}
          << "Not enough space: the items take 60";
  }
  void whatCannotFitIsRefusedBeforeItIsWritten() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    for (const char* part : {"001", "002", "003"})
      if (!QFileInfo::exists(path("parts/joined.bin.") + part))
        writeFile(path("parts/joined.bin.") + part, QByteArray(20 << 20, char(part[2])));
    const SmallDiskRun run = onSmallDisk(50, arguments, "/joined.out");
    if (run.skipped) QSKIP("no private mounts here");
    const QStringList errors = run.output.split('\n').filter(QRegularExpression("^error: "));
    QVERIFY2(errors.size() == 1, qPrintable(run.output));
    qInfo().noquote() << errors.first() << "| peak" << run.peakKiB << "KiB";
    QVERIFY2(errors.first().startsWith("error: " + expected), qPrintable(run.output));
    QVERIFY2(!errors.first().contains("No space left"), qPrintable(run.output));
    QVERIFY2(run.peakKiB <= 4, qPrintable(run.output));
    QVERIFY2(run.leftEntries.isEmpty(), qPrintable(run.output));
  }

  void aDestinationRemovedMidwayIsAnErrorThatNamesIt() {
    const QString destination = path("vanishing/Out");
    QDir().mkpath(destination);
    QProcess run;
    startCli(run, {"extract", path("big.tar.gz"), "--dest", destination});
    QVERIFY(run.waitForStarted());
    QVERIFY2(waitForHalfWrittenFile(destination, run), "tar never got halfway");
    // rm -rf while tar writes: tar can go on writing a file nobody can reach any more.
    QVERIFY(QDir(destination).removeRecursively());
    QVERIFY(run.waitForFinished(60000));
    const QString output = QString::fromUtf8(run.readAll());
    QVERIFY2(output.contains(QString("error: The destination folder “%1” was removed during the extraction").arg(destination)),
             qPrintable(output));
    QVERIFY2(!output.contains("Extraction complete") && !output.contains(".quillora"), qPrintable(output));
    QVERIFY(!QFileInfo::exists(destination));
  }

  void killingTheExtractionLeavesNoToolAndNothingAfterASweep_data() {
    QTest::addColumn<QString>("archive");
    QTest::addColumn<bool>("throughTar");
    QTest::newRow("read in our process") << "big.tar.gz" << false;
    QTest::newRow("read by tar") << "big-link.tar.gz" << true;
  }
  void killingTheExtractionLeavesNoToolAndNothingAfterASweep() {
    QFETCH(QString, archive);
    QFETCH(bool, throughTar);
    TestEnvironment::IsolatedHome home;
    const QString downloads = home.filePath("Downloads");
    QDir().mkpath(downloads);
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();  // the isolated home
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(cli(), {"extract", path(archive), "--dest", downloads});
    QVERIFY(run.waitForStarted());
    QVERIFY2(waitForHalfWrittenFile(downloads, run), "the extraction never got halfway");
    QList<qint64> tools;
    for (const qint64 child : childrenOf(run.processId())) {
      tools << child << childrenOf(child);  // tar, and the gzip behind it
    }
    QCOMPARE(std::any_of(tools.begin(), tools.end(), [](qint64 pid) { return commandOf(pid) == "tar"; }), throughTar);

    ::kill(pid_t(run.processId()), SIGKILL);
    QVERIFY(run.waitForFinished(5000));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1000 && !std::all_of(tools.begin(), tools.end(), processGone)) QThread::msleep(10);
    for (const qint64 tool : tools) QVERIFY2(processGone(tool), qPrintable(QString("%1 still runs").arg(tool)));
    QVERIFY(!workingFolderIn(downloads).isEmpty());  // what the killed run could not take away

    // The next start sweeps it (the records live in the same data folder).
    QCOMPARE(ArchiverStagingRegistry::sweep({downloads}), 1);
    QVERIFY(QDir(downloads).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
  }
};

QUILLORA_TEST_MAIN(ArchiverExtractionSafetyTest)
#include "test_archiver_extraction_safety.moc"
