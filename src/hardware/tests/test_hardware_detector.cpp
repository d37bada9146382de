#include "platform/testing/test_registry.h"
#include "hardware/hardware_detector.h"
#include "platform/testing/log_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

constexpr quint64 kGiB = 1024ull * 1024ull * 1024ull;

void writeFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(content);
}

}  // namespace

class HardwareDetectorTest : public QObject {
  Q_OBJECT

 private slots:
  // Generation, tier and their log lines for the processor brand texts the detector knows,
  // through the whole detection path.
  void classifiesAndLogs_data() {
    QTest::addColumn<QString>("brand");
    QTest::addColumn<int>("cores");
    QTest::addColumn<quint64>("memory");
    QTest::addColumn<QString>("generation");
    QTest::addColumn<QString>("factor");
    QTest::addColumn<int>("tier");
    QTest::addColumn<QString>("tierLine");

    const QString aggressiveIntel = "🎯 Optimization Tier: AGGRESSIVE (Intel 8GB)";
    const QString fallback = "🎯 Optimization Tier: STANDARD (fallback)";
    const QString relaxed = "🎯 Optimization Tier: RELAXED (Pro/Max/Ultra)";
    const int aggressive = int(OptimizationTier::aggressive), balanced = int(OptimizationTier::balanced),
              standard = int(OptimizationTier::standard), relax = int(OptimizationTier::relaxed);

    QTest::newRow("intel 8 GB") << "Intel(R) Core(TM) i7-1165G7 @ 2.80GHz" << 4 << 8 * kGiB << "intel" << "1.0x"
                                << aggressive << aggressiveIntel;
    QTest::newRow("intel 16 GB") << "Intel(R) Xeon(R) CPU E5-2680 v4" << 14 << 16 * kGiB << "intel" << "1.0x"
                                 << standard << fallback;
    // An Intel name with a generation marker in it is still Intel.
    QTest::newRow("intel with m3 in the name") << "Intel(R) Core(TM) m3-7Y30 CPU" << 2 << 4 * kGiB << "intel"
                                               << "1.0x" << aggressive << aggressiveIntel;
    QTest::newRow("amd") << "AMD Ryzen 7 5800X 8-Core Processor" << 8 << 32 * kGiB << "unknown" << "1.0x"
                         << standard << fallback;
    QTest::newRow("amd epyc") << "AMD EPYC" << 64 << 256 * kGiB << "unknown" << "1.0x" << standard << fallback;
    QTest::newRow("arm 4 GB") << "ARMv7 Processor rev 4 (v7l)" << 4 << 4 * kGiB << "m1" << "2.0x" << aggressive
                              << "🎯 Optimization Tier: AGGRESSIVE (M1 8GB)";
    QTest::newRow("arm 16 GB") << "ARMv8 Processor rev 1 (v8l)" << 8 << 16 * kGiB << "m1" << "2.0x" << balanced
                               << "🎯 Optimization Tier: BALANCED (M1 16GB+)";
    QTest::newRow("no brand text") << "" << 8 << 8 * kGiB << "unknown" << "1.0x" << standard << fallback;

    QTest::newRow("apple m1 8 cores 8 GB") << "Apple M1" << 8 << 8 * kGiB << "m1" << "2.0x" << aggressive
                                           << "🎯 Optimization Tier: AGGRESSIVE (M1 8GB)";
    QTest::newRow("m1 with 64 GB is ultra") << "Apple M1" << 10 << 64 * kGiB << "mUltra" << "0.5x" << relax
                                            << relaxed;
    // The ultra rule names only m2 and m1, so an m3 with many cores is at most max.
    QTest::newRow("m3 with 28 cores is max") << "Apple M3" << 28 << 16 * kGiB << "mMax" << "0.5x" << relax
                                             << relaxed;
    QTest::newRow("m2 10 cores is pro") << "Apple M2" << 10 << 16 * kGiB << "mPro" << "0.5x" << relax << relaxed;
    QTest::newRow("m2 8 cores 16 GB") << "Apple M2" << 8 << 16 * kGiB << "m2" << "2.0x" << standard
                                      << "🎯 Optimization Tier: STANDARD (M2 16GB+)";
    QTest::newRow("m2 8 GB") << "Apple M2" << 8 << 8 * kGiB << "m2" << "2.0x" << balanced
                             << "🎯 Optimization Tier: BALANCED (M2 8GB)";
    QTest::newRow("m4") << "Apple M4" << 8 << 16 * kGiB << "m4" << "1.0x" << standard
                        << "🎯 Optimization Tier: STANDARD (M3/M4)";
  }

  void classifiesAndLogs() {
    QFETCH(QString, brand);
    QFETCH(int, cores);
    QFETCH(quint64, memory);
    QFETCH(QString, generation);
    QFETCH(QString, factor);
    QFETCH(int, tier);
    QFETCH(QString, tierLine);

    LogCapture log;
    AppleSiliconDetector detector([&] { return HardwareFacts{brand, cores, memory}; });

    QCOMPARE(appleSiliconGenerationName(detector.generation()), generation);
    QCOMPARE(detector.chipName(), brand.isEmpty() ? QStringLiteral("Unknown") : brand);
    QCOMPARE(detector.cpuCoreCount(), cores);
    QCOMPARE(detector.gpuCoreCount(), 0);
    QCOMPARE(detector.totalMemoryGB(), double(memory) / kGiB);
    QVERIFY(log.containsInOrder({"🔍 Hardware Detection:",
                                 "  Chip: " + detector.chipName(),
                                 "  Generation: " + generation,
                                 "  CPU Cores: " + QString::number(cores),
                                 QString::asprintf("  Memory: %.1f GB", double(memory) / kGiB),
                                 "  Optimization Level: " + factor}));
    QVERIFY(log.hasLine("  Optimization Level: " + factor));

    log.clear();
    QCOMPARE(int(detector.optimizationTier()), tier);
    QCOMPARE(int(detector.optimizationTier()), tier);
    QCOMPARE(log.lines(), QStringList({tierLine, tierLine}));  // logged on every call
  }

  void memoryIsPrintedInBinaryGigabytes() {
    LogCapture log;
    AppleSiliconDetector detector([] { return HardwareFacts{"AMD Ryzen", 6, 16'663'932'928ull}; });
    QVERIFY(log.hasLine("  Memory: 15.5 GB"));
  }

  void readsBrandTextFromCpuinfo_data() {
    QTest::addColumn<QByteArray>("cpuinfo");
    QTest::addColumn<QString>("brand");
    QTest::newRow("x86") << QByteArray("processor\t: 0\nvendor_id\t: GenuineIntel\nmodel\t\t: 140\n"
                                       "model name\t: 11th Gen Intel(R) Core(TM) i7-1165G7 @ 2.80GHz  \n"
                                       "processor\t: 1\nmodel name\t: second entry\n")
                         << "11th Gen Intel(R) Core(TM) i7-1165G7 @ 2.80GHz";
    QTest::newRow("older arm names it Processor")
        << QByteArray("Processor\t: ARMv7 Processor rev 10 (v7l)\nprocessor\t: 0\nBogoMIPS\t: 38.40\n")
        << "ARMv7 Processor rev 10 (v7l)";
    QTest::newRow("model name wins over Processor")
        << QByteArray("Processor\t: ARMv7\nmodel name\t: ARMv7 Processor rev 4 (v7l)\n") << "ARMv7 Processor rev 4 (v7l)";
    QTest::newRow("aarch64 has none") << QByteArray("processor\t: 0\nBogoMIPS\t: 50.00\nCPU implementer\t: 0x41\n")
                                      << "";
    QTest::newRow("empty value skipped") << QByteArray("model name\t:\nmodel name\t: AMD EPYC\n") << "AMD EPYC";
    QTest::newRow("invalid utf-8 repaired") << QByteArray("model name\t: Chip \xff\xfe X\n")
                                            << QString("Chip \uFFFD\uFFFD X");
    QTest::newRow("unreadable") << QByteArray() << "";
  }

  void readsBrandTextFromCpuinfo() {
    QFETCH(QByteArray, cpuinfo);
    QFETCH(QString, brand);
    QCOMPARE(LinuxHardware::brandTextFromCpuinfo(cpuinfo), brand);
  }

  // Hyper-threads share a core; equal core ids in two packages are two cores; offline
  // processors and the cpufreq/cpuidle folders are not processors.
  void countsPhysicalCoresFromTopology() {
    QTemporaryDir root;
    const QString cpu = root.path() + "/devices/system/cpu/";
    const QList<std::pair<int, int>> topology = {{0, 0}, {0, 1}, {0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int i = 0; i < topology.size(); ++i) {
      writeFile(cpu + QString("cpu%1/topology/physical_package_id").arg(i), QByteArray::number(topology[i].first) + "\n");
      writeFile(cpu + QString("cpu%1/topology/core_id").arg(i), QByteArray::number(topology[i].second) + "\n");
    }
    QDir().mkpath(cpu + "cpu6");  // offline
    writeFile(cpu + "cpufreq/topology/core_id", "7\n");
    QDir().mkpath(cpu + "cpuidle");

    QCOMPARE(LinuxHardware::physicalCoreCount(root.path()), 4);
    QCOMPARE(LinuxHardware::physicalCoreCount(root.path() + "/missing"), 0);

    writeFile(root.path() + "/proc/cpuinfo", "model name\t: Fixture CPU\n");
    const HardwareFacts facts = LinuxHardware::readFacts(root.path() + "/proc", root.path());
    QCOMPARE(facts.brandText, QStringLiteral("Fixture CPU"));
    QCOMPARE(facts.physicalCores, 4);
  }

  void readsThisMachine() {
    const HardwareFacts facts = LinuxHardware::readFacts();
    QVERIFY(facts.memoryBytes > 0);
    if (QFile::exists("/sys/devices/system/cpu/cpu0/topology/core_id")) {
      QVERIFY(facts.physicalCores >= 1);
      // The machine's cores, not the ones this process may use (a pinned run sees fewer).
      QVERIFY(facts.physicalCores <= sysconf(_SC_NPROCESSORS_CONF));
    }
  }
};

QUILLORA_TEST_MAIN(HardwareDetectorTest)
#include "test_hardware_detector.moc"
