// A compressed archive's size is known only once written: on a disk too small for it, creating it
// must stop with the rest of the disk still free, on a busy machine too, and say what happened.
#include "platform/testing/test_registry.h"

#include "archiver_runner_fixtures.h"
#include "platform/testing/test_build_paths.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace ArchiverRunnerFixtures;

namespace {

constexpr int kDiskMegabytes = 24;
// What the disk may hold at most while a creation too big for it runs: the rest is left to the
// other programs that write there.
constexpr qint64 kMostUsedKiB = (kDiskMegabytes - 4) * 1024;

// Looks at the disk's use as fast as it can while the command after it runs (a look between two
// of a compressor's writes misses what a slower one would see), then prints the most it held.
const char* const kPeakScript =
    "import os, subprocess, sys\n"
    "disk = sys.argv[1]\n"
    "run = subprocess.Popen(sys.argv[2:], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)\n"
    "s = os.statvfs(disk); total = s.f_blocks * s.f_frsize; least = total\n"
    "while run.poll() is None:\n"
    "    s = os.statvfs(disk); least = min(least, s.f_bavail * s.f_frsize)\n"
    "sys.stdout.write(run.stdout.read().decode('utf-8', 'replace'))\n"
    "print('peak:', (total - least) // 1024)\n"
    "print('left:', ' '.join(sorted(os.listdir(disk))))\n"
    "sys.exit(run.returncode)\n";

}  // namespace

class ArchiverCreationSpaceTest : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QProcess m_load;
  QString path(const QString& relative) const { return m_dir.filePath(relative); }

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(QFileInfo::exists(testBuildPath(ARCHIVER_CLI_PATH)));
    QFile random("/dev/urandom");
    QVERIFY(random.open(QIODevice::ReadOnly));
    QDir().mkpath(path("src"));
    writeFile(path("src/noise.bin"), random.read(48 * 1024 * 1024));
    // zip adds the items of each folder in a run of its own, copying the archive the runs before
    // wrote, which stays on the disk until the copy is done.
    for (const char* half : {"a/noise.bin", "b/noise.bin"}) {
      QDir().mkpath(QFileInfo(path(half)).absolutePath());
      writeFile(path(half), random.read(12 * 1024 * 1024));
    }
    writeFile(path("peak.py"), kPeakScript);
    // A watch that looks at the disk between the tool's writes is starved on a loaded machine:
    // the rule must hold there too.
    if (QFileInfo::exists("/usr/bin/stress-ng")) {
      m_load.start("/usr/bin/stress-ng", {"--cpu", "10", "--timeout", "600"});
      QVERIFY(m_load.waitForStarted());
    }
  }
  void cleanupTestCase() {
    if (m_load.state() == QProcess::NotRunning) return;
    m_load.terminate();  // its own PID only: its workers end with it
    if (!m_load.waitForFinished(10000)) {
      m_load.kill();
      m_load.waitForFinished();
    }
  }

  void aCreationTooBigForTheDiskStopsBeforeItIsFull_data() {
    QTest::addColumn<QStringList>("options");
    const QStringList one{"--items", path("src/noise.bin")};
    QTest::newRow("7z") << QStringList{"--format", "7z", "--level", "low"} + one;
    QTest::newRow("zip") << QStringList{"--format", "zip", "--level", "low"} + one;
    QTest::newRow("zip, --no-7zip") << QStringList{"--format", "zip", "--level", "low", "--no-7zip"} + one;
    QTest::newRow("zip, --no-7zip, two folders")
        << QStringList{"--format", "zip", "--level", "low", "--no-7zip", "--items", path("a/noise.bin"), path("b/noise.bin")};
    QTest::newRow("tar") << QStringList{"--format", "tar", "--level", "low"} + one;
  }
  void aCreationTooBigForTheDiskStopsBeforeItIsFull() {
    QFETCH(QStringList, options);
    // A few runs each: one that fills the disk is a fault however rare.
    for (int round = 0; round < 3; ++round) {
      const QString disk = path(QString("disk-%1-%2").arg(QString(QTest::currentDataTag()).remove(QRegularExpression("[^a-z0-9]"))).arg(round));
      QDir().mkpath(disk);
      const QString script = QString(
          "mount -t tmpfs -o size=%1m none \"$DISK\" || exit 77\n"
          "exec /usr/bin/python3 \"$@\"\n").arg(kDiskMegabytes);
      QProcess run;
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert("DISK", disk);
      environment.insert("HOME", path("home"));
      environment.insert("XDG_DATA_HOME", path("home/.local/share"));
      run.setProcessEnvironment(environment);
      run.setProcessChannelMode(QProcess::MergedChannels);
      run.start("/usr/bin/unshare", QStringList{"-r", "-m", "/bin/sh", "-c", script, "sh", path("peak.py"), disk,
                                                testBuildPath(ARCHIVER_CLI_PATH), "create"} +
                                        options + QStringList{"--dest", disk + "/noise.archive"});
      QVERIFY(run.waitForStarted());
      if (!run.waitForFinished(240000)) {
        run.kill();
        run.waitForFinished();
        QFAIL("the creation never ended");
      }
      const QString output = QString::fromUtf8(run.readAll());
      if (run.exitCode() == 77 || output.contains("unshare:")) QSKIP("no private mounts here");
      qint64 peak = -1;
      QString left;
      for (const QString& line : output.split('\n')) {
        if (line.startsWith("peak: ")) peak = line.mid(6).toLongLong();
        if (line.startsWith("left:")) left = line.mid(5).trimmed();
      }
      const QStringList errors = output.split('\n').filter(QRegularExpression("^error: "));
      qInfo().noquote() << "round" << round << "| peak" << peak << "of" << kDiskMegabytes * 1024 << "KiB |"
                        << (errors.isEmpty() ? QString("no error") : errors.first());
      QVERIFY2(errors.size() == 1, qPrintable(output));
      // Whatever its pace, the tool never takes the disk's last megabytes, and what it was told
      // is what happened.
      QVERIFY2(peak >= 0 && peak <= kMostUsedKiB, qPrintable(output));
      QVERIFY2(errors.first().startsWith("error: Not enough space: the archive takes more than the "), qPrintable(output));
      QVERIFY2(errors.first().contains("stopped before the disk was full"), qPrintable(output));
      QVERIFY2(left.isEmpty(), qPrintable(output));
    }
  }
};

QUILLORA_TEST_MAIN(ArchiverCreationSpaceTest)
#include "test_archiver_creation_space.moc"
