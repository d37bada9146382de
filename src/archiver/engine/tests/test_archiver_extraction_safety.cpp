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

// Text-like content: it compresses, so every tool takes a while to unpack it.
const char* const kBigFileScript =
    "import random, sys\n"
    "rng = random.Random(7)\n"
    "words = [('w%d' % i).encode() for i in range(3000)]\n"
    "chunk = b' '.join(rng.choice(words) for _ in range(100000))\n"
    "with open(sys.argv[1], 'wb') as out:\n"
    "    written = 0\n"
    "    while written < int(sys.argv[2]):\n"
    "        out.write(chunk); written += len(chunk)\n";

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
    QVERIFY(runPython(kBigFileScript, {path("src/big.bin"), QString::number(160 * 1024 * 1024)}));
    QVERIFY(runCapturedTool("/usr/bin/zip", {"-q", "-1", "-j", path("big.zip"), path("src/big.bin")}).succeeded());
    // Deflate inside 7Z: as quick to make as the ZIP, and slow enough to unpack.
    QVERIFY(runCapturedTool("/usr/bin/7zz", {"a", "-bd", "-m0=Deflate", "-mx1", path("big.7z"), path("src/big.bin")}).succeeded());
    QVERIFY(runCapturedTool("/usr/bin/tar", {"-czf", path("big.tar.gz"), "-C", path("src"), "big.bin"}).succeeded());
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
    QTest::newRow("zip") << "bomb.zip" << false;
    QTest::newRow("zip, --no-7zip") << "bomb.zip" << true;
    QTest::newRow("7z") << "bomb.7z" << false;
    QTest::newRow("tar.gz") << "bomb.tar.gz" << false;
  }
  void aBombIsRefusedBeforeAnythingIsWritten() {
    QFETCH(QString, archive);
    QFETCH(bool, withoutSevenZip);
    const qint64 twoGiB = qint64(2) << 30;
    const QString bomb = path(archive);
    if (!QFileInfo::exists(bomb)) {
      if (archive.endsWith(".7z")) {
        // A real one: 2 GiB of zeros (7-Zip checks its headers, so a size cannot be claimed).
        const QString zeros = path("zeros.bin");
        QFile sparse(zeros);
        QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(twoGiB));
        sparse.close();
        QVERIFY(runCapturedTool("/usr/bin/7zz", {"a", "-bd", "-mx1", bomb, zeros}).succeeded());
        QFile::remove(zeros);
      } else {
        QVERIFY(runPython(kClaimingScript, {bomb, QString::number(twoGiB)}));
      }
    }
    // A 50 MB disk of its own (a private mount namespace: no privileges needed where user
    // namespaces are allowed).
    const QString disk = path("disk-" + QString(QTest::currentDataTag()).remove(QRegularExpression("[^a-z0-9]")));
    QDir().mkpath(disk);
    const QString script = QString("mount -t tmpfs -o size=50m none \"$1\" || exit 77; shift; "
                                   "\"$@\"; status=$?; ls -A \"$DISK\"; df -k --output=used \"$DISK\" | tail -1; exit $status");
    QStringList arguments{"-r", "-m", "/bin/sh", "-c", script, "sh", disk, cli(), "extract", bomb, "--dest", disk + "/out"};
    if (withoutSevenZip) arguments << "--no-7zip";
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISK", disk);
    environment.insert("XDG_DATA_HOME", path("home/.local/share"));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start("/usr/bin/unshare", arguments);
    QVERIFY(run.waitForFinished(60000));
    const QString output = QString::fromUtf8(run.readAll());
    if (run.exitCode() == 77 || output.contains("unshare:")) QSKIP("no private mounts here");
    QVERIFY2(output.contains("error: Not enough space: the archive unpacks to 2"), qPrintable(output));
    QVERIFY2(output.contains("and the destination has only"), qPrintable(output));
    // Nothing was written: the disk holds no entry at all (the listing after the run is empty)
    // and not a block is used.
    const QStringList lines = output.trimmed().split('\n');
    QCOMPARE(lines.last().trimmed(), QString("0"));
    QVERIFY2(lines.at(lines.size() - 2).startsWith("error: Not enough space"), qPrintable(output));
  }

  void killingTheExtractionLeavesNoToolAndNothingAfterASweep() {
    TestEnvironment::IsolatedHome home;
    const QString downloads = home.filePath("Downloads");
    QDir().mkpath(downloads);
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();  // the isolated home
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(cli(), {"extract", path("big.tar.gz"), "--dest", downloads});
    QVERIFY(run.waitForStarted());
    QVERIFY2(waitForHalfWrittenFile(downloads, run), "tar never got halfway");
    QList<qint64> tools;
    for (const qint64 child : childrenOf(run.processId())) {
      tools << child << childrenOf(child);  // tar, and the gzip behind it
    }
    QVERIFY(std::any_of(tools.begin(), tools.end(), [](qint64 pid) { return commandOf(pid) == "tar"; }));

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
