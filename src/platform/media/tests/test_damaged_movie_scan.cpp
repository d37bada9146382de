// Damaged movies whose tables claim far more than the file holds (a cut "mdat" declaring
// gigabytes, a run of millions of samples without entries): the scan costs what the file's real
// bytes cost, and keeps nothing it cannot find on disk. Each scan runs in a child held to a small
// address space, so a table believed at its word ends the child instead of the machine's memory.

#include "platform/testing/test_registry.h"
#include "platform/media/fragmented_movie_salvage.h"
#include "platform/testing/test_build_paths.h"

#include <QFile>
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
};

QUILLORA_TEST_MAIN(DamagedMovieScanTest)
#include "test_damaged_movie_scan.moc"
