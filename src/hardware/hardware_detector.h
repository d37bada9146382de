#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

// The machine's chip family as the rest of the application sizes its pools, thresholds and
// check intervals by it. Printed as the case name (appleSiliconGenerationName).
enum class AppleSiliconGeneration { m1, m2, m3, m4, mPro, mMax, mUltra, unknown, intel };

enum class OptimizationTier { aggressive, balanced, standard, relaxed };

QString appleSiliconGenerationName(AppleSiliconGeneration generation);

// What the system tells us about the processor and memory, before any classification.
struct HardwareFacts {
  QString brandText;          // empty when the system has none
  int physicalCores = 0;      // 0 when unread
  quint64 memoryBytes = 0;    // 0 when unread
};

// Linux sources of the facts. The roots stand for "/proc" and "/sys" so that tests can point
// them at a fixture tree.
namespace LinuxHardware {
// The first "model name" of a /proc/cpuinfo text; older ARM kernels name it "Processor".
QString brandTextFromCpuinfo(const QByteArray& cpuinfo);
// Distinct (package, core) pairs under <sysRoot>/devices/system/cpu/cpu<N>/topology.
int physicalCoreCount(const QString& sysRoot);
quint64 physicalMemoryBytes();
HardwareFacts readFacts(const QString& procRoot = QStringLiteral("/proc"),
                        const QString& sysRoot = QStringLiteral("/sys"));
}  // namespace LinuxHardware

// Detects the hardware once, at creation, and logs what it found; the values never change
// afterwards.
class AppleSiliconDetector {
 public:
  using FactsSource = std::function<HardwareFacts()>;

  // Created and detected on first use, from the Linux sources.
  static AppleSiliconDetector& shared();

  explicit AppleSiliconDetector(FactsSource source);
  AppleSiliconDetector(const AppleSiliconDetector&) = delete;
  AppleSiliconDetector& operator=(const AppleSiliconDetector&) = delete;

  AppleSiliconGeneration generation() const { return m_generation; }
  QString chipName() const { return m_chipName; }
  int cpuCoreCount() const { return m_cpuCoreCount; }
  int gpuCoreCount() const { return m_gpuCoreCount; }
  double totalMemoryGB() const { return m_totalMemoryGB; }

  void detectHardware();
  static AppleSiliconGeneration classifyGeneration(const QString& brandText, int cores, double memoryGB);
  // Recomputed and logged on every call.
  OptimizationTier optimizationTier() const;

 private:
  FactsSource m_source;
  AppleSiliconGeneration m_generation = AppleSiliconGeneration::unknown;
  QString m_chipName = QStringLiteral("Unknown");
  int m_cpuCoreCount = 0;
  int m_gpuCoreCount = 0;
  double m_totalMemoryGB = 0;
};
