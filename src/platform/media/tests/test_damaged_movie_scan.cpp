// Damaged movies whose tables claim far more than the file holds (a cut "mdat" declaring
// gigabytes, a run of millions of samples without entries): the scan costs what the file's real
// bytes cost, and keeps nothing it cannot find on disk. Each scan runs in a child held to a small
// address space, so a table believed at its word ends the child instead of the machine's memory.

#include "platform/testing/test_registry.h"
#include "platform/media/fragmented_movie_salvage.h"
#include "platform/testing/test_build_paths.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <csignal>
#include <new>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The process's mapped size now: the child may map this much more, no further.
rlim_t damagedScanMappedBytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmSize:")) return rlim_t(line.mid(7).trimmed().split(' ').first().toULongLong()) * 1024;
  return 0;
}

struct DamagedScanResult {
  bool finished = false;
  QString how;  // how the child ended when it did not report
  bool readable = false;
  int64_t keptSamples = -1;
  int64_t keepLength = -1;
  int64_t fileSize = 0;
};

DamagedScanResult damagedScanInChild(const QString& path, rlim_t extraBytes) {
  DamagedScanResult result;
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return result;
  const rlim_t limit = damagedScanMappedBytes() + extraBytes;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    const rlimit bound{limit, limit};
    ::setrlimit(RLIMIT_AS, &bound);
    // The test framework's crash handler would run a debugger in here: a failed allocation just
    // ends the child.
    FragmentedMovieSalvage::Layout layout;
    try {
      layout = FragmentedMovieSalvage::scanFile(path);
    } catch (const std::bad_alloc&) {
      ::_exit(3);
    }
    const int64_t fields[] = {layout.readable, layout.keptSamples, layout.keepLength, layout.fileSize};
    const bool sent = ::write(pipeEnds[1], fields, sizeof fields) == ssize_t(sizeof fields);
    ::_exit(sent ? 0 : 1);
  }
  ::close(pipeEnds[1]);
  int64_t fields[4] = {};
  const bool read = child > 0 && ::read(pipeEnds[0], fields, sizeof fields) == ssize_t(sizeof fields);
  ::close(pipeEnds[0]);
  int status = 0;
  if (child > 0) ::waitpid(child, &status, 0);
  result.finished = read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  result.how = WIFSIGNALED(status)            ? QStringLiteral("ended by signal %1").arg(WTERMSIG(status))
               : WEXITSTATUS(status) == 3 ? QStringLiteral("out of memory")
                                          : QStringLiteral("exit status %1").arg(WEXITSTATUS(status));
  result.readable = fields[0];
  result.keptSamples = fields[1];
  result.keepLength = fields[2];
  result.fileSize = fields[3];
  return result;
}

}  // namespace

class DamagedMovieScanTest : public QObject {
  Q_OBJECT

 private slots:
  void aTableClaimingMoreThanTheFileHoldsCostsOnlyTheFile_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("a cut data box claiming gigabytes, a run of a billion samples")
        << QStringLiteral("claims-billions-of-samples.mp4");
    QTest::newRow("two tracks, a run of millions of samples without entries")
        << QStringLiteral("claims-millions-of-samples.mp4");
  }
  void aTableClaimingMoreThanTheFileHoldsCostsOnlyTheFile() {
    QFETCH(QString, name);
    const QString path = testBuildPath(DAMAGED_MOVIES_DIR) + QLatin1Char('/') + name;
    QVERIFY(QFile::exists(path));
    // A few kilobytes of file: a quarter of a gigabyte of room is generous beyond doubt.
    const DamagedScanResult result = damagedScanInChild(path, rlim_t(256) << 20);
    QVERIFY2(result.finished, qPrintable(QStringLiteral("the scan did not finish: %1").arg(result.how)));
    QVERIFY(result.readable);
    // What is kept is what the file holds: at most a sample per byte, and nothing past its end.
    QVERIFY2(result.keptSamples >= 0 && result.keptSamples < result.fileSize,
             qPrintable(QStringLiteral("%1 samples kept of %2 bytes").arg(result.keptSamples).arg(result.fileSize)));
    QVERIFY(result.keepLength <= result.fileSize);
  }

  // A run whose samples have no entries of their own and a size of 0 or 1 byte, its data box cut
  // with 20 MiB of zeros on disk: every byte there can be a sample, and the scan still costs a few
  // records, not one for each of them. It keeps what it kept before: a sample per byte of data
  // that is really in the file (for 1-byte samples each of them whole on disk), and no byte past
  // the file's end.
  void aRunOfCountlessUniformSamplesCostsWhatOneDoes_data() {
    QTest::addColumn<quint32>("size");
    QTest::newRow("samples of 0 bytes") << 0u;
    QTest::newRow("samples of 1 byte") << 1u;
  }
  void aRunOfCountlessUniformSamplesCostsWhatOneDoes() {
    QFETCH(quint32, size);
    QFile source(testBuildPath(DAMAGED_MOVIES_DIR) + QStringLiteral("/claims-billions-of-samples.mp4"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    // The fragment's header (at 818) gives the track's default sample size at 846; its run has
    // no entries and starts at the data box's payload (930).
    constexpr int kDefaultSize = 846;
    constexpr qint64 kDataStart = 930;
    QCOMPARE(bytes.mid(822, 4), QByteArray("tfhd"));
    QCOMPARE(qFromBigEndian<quint32>(bytes.constData() + kDefaultSize), 1233u);
    qToBigEndian<quint32>(size, bytes.data() + kDefaultSize);
    bytes.append(QByteArray(20 << 20, '\0'));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("uniform.mp4"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    // A record for each of its twenty million samples would take more than a gigabyte.
    const DamagedScanResult result = damagedScanInChild(path, rlim_t(64) << 20);
    QVERIFY2(result.finished, qPrintable(QStringLiteral("the scan did not finish: %1").arg(result.how)));
    QVERIFY(result.readable);
    QCOMPARE(result.fileSize, qint64(bytes.size()));
    QCOMPARE(result.keptSamples, result.fileSize - kDataStart);
    QCOMPARE(result.keepLength, size == 0 ? kDataStart : result.fileSize);
  }
};

QUILLORA_TEST_MAIN(DamagedMovieScanTest)
#include "test_damaged_movie_scan.moc"
