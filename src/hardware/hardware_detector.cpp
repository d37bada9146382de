#include "hardware/hardware_detector.h"

#include "platform/foundation/log.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <unistd.h>

namespace {

constexpr double kBytesPerGB = 1024.0 * 1024.0 * 1024.0;

QByteArray readWholeFile(const QString& path) {
  // /proc and /sys files report a size of 0; read to the end rather than trusting it.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

bool containsAny(const QString& text, std::initializer_list<const char*> markers) {
  for (const char* marker : markers)
    if (text.contains(QLatin1String(marker))) return true;
  return false;
}

}  // namespace

QString appleSiliconGenerationName(AppleSiliconGeneration generation) {
  switch (generation) {
    case AppleSiliconGeneration::m1: return QStringLiteral("m1");
    case AppleSiliconGeneration::m2: return QStringLiteral("m2");
    case AppleSiliconGeneration::m3: return QStringLiteral("m3");
    case AppleSiliconGeneration::m4: return QStringLiteral("m4");
    case AppleSiliconGeneration::mPro: return QStringLiteral("mPro");
    case AppleSiliconGeneration::mMax: return QStringLiteral("mMax");
    case AppleSiliconGeneration::mUltra: return QStringLiteral("mUltra");
    case AppleSiliconGeneration::unknown: return QStringLiteral("unknown");
    case AppleSiliconGeneration::intel: return QStringLiteral("intel");
  }
  return QStringLiteral("unknown");
}

namespace LinuxHardware {

QString brandTextFromCpuinfo(const QByteArray& cpuinfo) {
  QString fallback;
  for (const QByteArray& rawLine : cpuinfo.split('\n')) {
    const int colon = rawLine.indexOf(':');
    if (colon < 0) continue;
    const QByteArray key = rawLine.left(colon).trimmed();
    // Invalid UTF-8 is repaired (replacement characters), never rejected.
    const QString value = QString::fromUtf8(rawLine.mid(colon + 1)).trimmed();
    if (value.isEmpty()) continue;
    if (key == "model name") return value;
    if (key == "Processor" && fallback.isEmpty()) fallback = value;
  }
  return fallback;
}

int physicalCoreCount(const QString& sysRoot) {
  const QDir cpuDir(sysRoot + QStringLiteral("/devices/system/cpu"));
  const QStringList cpus = cpuDir.entryList({QStringLiteral("cpu*")}, QDir::Dirs | QDir::NoDotAndDotDot);
  QSet<QPair<QByteArray, QByteArray>> cores;
  for (const QString& cpu : cpus) {
    bool numbered = false;
    cpu.mid(3).toInt(&numbered);
    if (!numbered) continue;  // cpufreq, cpuidle, ...
    const QString topology = cpuDir.filePath(cpu + QStringLiteral("/topology/"));
    const QByteArray coreId = readWholeFile(topology + QStringLiteral("core_id")).trimmed();
    if (coreId.isEmpty()) continue;  // offline processors have no topology
    const QByteArray packageId = readWholeFile(topology + QStringLiteral("physical_package_id")).trimmed();
    cores.insert({packageId, coreId});
  }
  return int(cores.size());
}

quint64 physicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return quint64(pages) * quint64(pageSize);
}

HardwareFacts readFacts(const QString& procRoot, const QString& sysRoot) {
  HardwareFacts facts;
  facts.brandText = brandTextFromCpuinfo(readWholeFile(procRoot + QStringLiteral("/cpuinfo")));
  facts.physicalCores = physicalCoreCount(sysRoot);
  facts.memoryBytes = physicalMemoryBytes();
  return facts;
}

}  // namespace LinuxHardware

AppleSiliconDetector& AppleSiliconDetector::shared() {
  static AppleSiliconDetector detector([] { return LinuxHardware::readFacts(); });
  return detector;
}

AppleSiliconDetector::AppleSiliconDetector(FactsSource source) : m_source(std::move(source)) {
  detectHardware();
}

void AppleSiliconDetector::detectHardware() {
  const HardwareFacts facts = m_source ? m_source() : HardwareFacts{};
  // Without a brand text the name stays "Unknown", which classifies as unknown.
  if (!facts.brandText.isEmpty()) m_chipName = facts.brandText;
  m_cpuCoreCount = facts.physicalCores;
  m_totalMemoryGB = double(facts.memoryBytes) / kBytesPerGB;
  m_generation = classifyGeneration(m_chipName, m_cpuCoreCount, m_totalMemoryGB);

  double factor = 1.0;
  switch (m_generation) {
    case AppleSiliconGeneration::m1:
    case AppleSiliconGeneration::m2: factor = 2.0; break;
    case AppleSiliconGeneration::mPro:
    case AppleSiliconGeneration::mMax:
    case AppleSiliconGeneration::mUltra: factor = 0.5; break;
    default: break;
  }
  qlog(QStringLiteral("🔍 Hardware Detection:"));
  qlog(QStringLiteral("  Chip: ") + m_chipName);
  qlog(QStringLiteral("  Generation: ") + appleSiliconGenerationName(m_generation));
  qlog(QStringLiteral("  CPU Cores: ") + QString::number(m_cpuCoreCount));
  qlog(QStringLiteral("  Memory: ") + QString::asprintf("%.1f GB", m_totalMemoryGB));
  qlog(QStringLiteral("  Optimization Level: ") + QString::asprintf("%.1fx", factor));
}

AppleSiliconGeneration AppleSiliconDetector::classifyGeneration(const QString& brandText, int cores,
                                                                double memoryGB) {
  using G = AppleSiliconGeneration;
  const QString brand = brandText.toLower();
  if (brand.contains(QLatin1String("intel"))) return G::intel;
  if ((cores >= 20 || memoryGB >= 64) && containsAny(brand, {"m2", "m1"})) return G::mUltra;
  if ((cores >= 12 || memoryGB >= 32) && containsAny(brand, {"m4", "m3", "m2", "m1"})) return G::mMax;
  if (cores >= 10 && containsAny(brand, {"m4", "m3", "m2", "m1"})) return G::mPro;
  if (containsAny(brand, {"m4", "apple m4"})) return G::m4;
  if (containsAny(brand, {"m3", "apple m3"})) return G::m3;
  if (containsAny(brand, {"m2", "apple m2"})) return G::m2;
  if (containsAny(brand, {"m1", "apple m1", "apple"})) return G::m1;
  if (brand.contains(QLatin1String("arm"))) return G::m1;
  return G::unknown;
}

OptimizationTier AppleSiliconDetector::optimizationTier() const {
  using G = AppleSiliconGeneration;
  OptimizationTier tier = OptimizationTier::standard;
  QString line = QStringLiteral("🎯 Optimization Tier: STANDARD (fallback)");
  const bool small = m_totalMemoryGB <= 8;
  switch (m_generation) {
    case G::m1:
      tier = small ? OptimizationTier::aggressive : OptimizationTier::balanced;
      line = small ? QStringLiteral("🎯 Optimization Tier: AGGRESSIVE (M1 8GB)")
                   : QStringLiteral("🎯 Optimization Tier: BALANCED (M1 16GB+)");
      break;
    case G::m2:
      tier = small ? OptimizationTier::balanced : OptimizationTier::standard;
      line = small ? QStringLiteral("🎯 Optimization Tier: BALANCED (M2 8GB)")
                   : QStringLiteral("🎯 Optimization Tier: STANDARD (M2 16GB+)");
      break;
    case G::m3:
    case G::m4:
      line = QStringLiteral("🎯 Optimization Tier: STANDARD (M3/M4)");
      break;
    case G::mPro:
    case G::mMax:
    case G::mUltra:
      tier = OptimizationTier::relaxed;
      line = QStringLiteral("🎯 Optimization Tier: RELAXED (Pro/Max/Ultra)");
      break;
    case G::intel:
      if (small) {
        tier = OptimizationTier::aggressive;
        line = QStringLiteral("🎯 Optimization Tier: AGGRESSIVE (Intel 8GB)");
      }
      break;
    case G::unknown:
      break;
  }
  qlog(line);
  return tier;
}
