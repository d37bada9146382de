#include "platform/testing/test_registry.h"
#include "platform/media/available_memory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr size_t kMiB = size_t(1) << 20;

void put(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(text);
}

}  // namespace

class AvailableMemoryTest : public QObject {
  Q_OBJECT

 private slots:
  // The room left is the machine's, or the tightest limit of our control group and the groups
  // above it, where one is closer.
  void takesTheTighterOfMachineAndControlGroup_data() {
    QTest::addColumn<QByteArray>("cgroup");
    QTest::addColumn<QStringList>("files");  // relative path, then contents, in pairs
    QTest::addColumn<qulonglong>("expectedMiB");
    QTest::newRow("no group file") << QByteArray() << QStringList{} << 8192ull;
    QTest::newRow("v2 unlimited") << QByteArray("0::/user.slice/app.scope\n")
                                  << QStringList{"sys/fs/cgroup/user.slice/app.scope/memory.max", "max\n",
                                                 "sys/fs/cgroup/user.slice/app.scope/memory.current", "104857600\n"}
                                  << 8192ull;
    QTest::newRow("v2 limit on our group")
        << QByteArray("0::/user.slice/app.scope\n")
        << QStringList{"sys/fs/cgroup/user.slice/app.scope/memory.max", "1073741824\n",
                       "sys/fs/cgroup/user.slice/app.scope/memory.current", "629145600\n"}
        << 424ull;
    QTest::newRow("v2 limit on a parent")
        << QByteArray("0::/user.slice/app.scope\n")
        << QStringList{"sys/fs/cgroup/user.slice/app.scope/memory.max", "max\n",
                       "sys/fs/cgroup/user.slice/memory.max", "536870912\n",
                       "sys/fs/cgroup/user.slice/memory.current", "268435456\n"}
        << 256ull;
    QTest::newRow("v2 group over its limit") << QByteArray("0::/c\n")
                                             << QStringList{"sys/fs/cgroup/c/memory.max", "1048576\n",
                                                            "sys/fs/cgroup/c/memory.current", "2097152\n"}
                                             << 0ull;
    QTest::newRow("v1 limit") << QByteArray("12:cpu,cpuacct:/x\n7:memory:/docker/abc\n")
                              << QStringList{"sys/fs/cgroup/memory/docker/abc/memory.limit_in_bytes", "2147483648\n",
                                             "sys/fs/cgroup/memory/docker/abc/memory.usage_in_bytes", "1073741824\n"}
                              << 1024ull;
    QTest::newRow("v1 unlimited") << QByteArray("7:memory:/\n")
                                  << QStringList{"sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n",
                                                 "sys/fs/cgroup/memory/memory.usage_in_bytes", "1073741824\n"}
                                  << 8192ull;
  }
  void takesTheTighterOfMachineAndControlGroup() {
    QFETCH(QByteArray, cgroup);
    QFETCH(QStringList, files);
    QFETCH(qulonglong, expectedMiB);
    QTemporaryDir root;
    put(root.filePath(QStringLiteral("proc/meminfo")), "MemTotal:       16777216 kB\nMemAvailable:    8388608 kB\n");
    if (!cgroup.isEmpty()) put(root.filePath(QStringLiteral("proc/self/cgroup")), cgroup);
    for (qsizetype i = 0; i + 1 < files.size(); i += 2) put(root.filePath(files[i]), files[i + 1].toUtf8());
    QCOMPARE(qulonglong(AvailableMemory::bytes(root.path()) / kMiB), expectedMiB);
  }

  // This machine's own answer is never more than /proc/meminfo's.
  void theRealAnswerIsBoundedByTheMachine() {
    const size_t real = AvailableMemory::bytes();
    QVERIFY(real > 0);
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    QVERIFY(meminfo.open(QIODevice::ReadOnly));
    const QByteArray text = meminfo.readAll();
    const qsizetype at = text.indexOf("MemAvailable:");
    QVERIFY(at >= 0);
    const size_t machine = size_t(text.mid(at + 13, text.indexOf('\n', at) - at - 13).trimmed().split(' ').value(0).toULongLong()) * 1024;
    QVERIFY(real <= machine + 64 * kMiB);  // read a moment apart
  }
};

QUILLORA_TEST_MAIN(AvailableMemoryTest)
#include "test_available_memory.moc"
