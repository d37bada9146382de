#include "hardware/hardware_encoding_optimizer.h"

#include "hardware/hardware_detector.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"

#include <QDir>
#include <QFile>
#include <QPointer>

QString thermalStateName(ThermalState state) {
  switch (state) {
    case ThermalState::nominal: return QStringLiteral("nominal");
    case ThermalState::fair: return QStringLiteral("fair");
    case ThermalState::serious: return QStringLiteral("serious");
    case ThermalState::critical: return QStringLiteral("critical");
  }
  return QStringLiteral("nominal");
}

namespace {

std::optional<qint64> readNumber(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  bool ok = false;
  const qint64 value = file.read(64).trimmed().toLongLong(&ok);
  return ok ? std::optional(value) : std::nullopt;
}

QString readWord(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromLatin1(file.read(64).trimmed());
}

double thermalFactor(ThermalState state) {
  switch (state) {
    case ThermalState::nominal: return 1.0;
    case ThermalState::fair: return 0.8;
    case ThermalState::serious: return 0.6;
    case ThermalState::critical: return 0.5;
  }
  return 1.0;
}

}  // namespace

ThermalState LinuxThermal::readState(const QString& root) {
  ThermalState hottest = ThermalState::nominal;
  const QStringList zones = QDir(root).entryList({QStringLiteral("thermal_zone*")}, QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& name : zones) {
    const QDir zone(QDir(root).filePath(name));
    const auto temp = readNumber(zone.filePath(QStringLiteral("temp")));
    if (!temp) continue;
    for (int i = 0; i < 32; ++i) {
      const QString type = readWord(zone.filePath(QStringLiteral("trip_point_%1_type").arg(i)));
      if (type.isEmpty()) break;
      const auto trip = readNumber(zone.filePath(QStringLiteral("trip_point_%1_temp").arg(i)));
      if (!trip || *trip <= 0 || *temp < *trip) continue;
      ThermalState reached = ThermalState::nominal;
      if (type == QLatin1String("critical")) reached = ThermalState::critical;
      else if (type == QLatin1String("hot")) reached = ThermalState::serious;
      else if (type == QLatin1String("passive")) reached = ThermalState::fair;
      if (int(reached) > int(hottest)) hottest = reached;
    }
  }
  return hottest;
}

HardwareEncodingOptimizer::HardwareEncodingOptimizer(AppleSiliconDetector& detector, ThermalReader thermal,
                                                     NotificationCenter& center, Scheduler& scheduler, QObject* parent)
    : QObject(parent),
      m_detector(detector),
      m_thermal(std::move(thermal)),
      m_center(center),
      m_scheduler(scheduler),
      m_optimizedSettings(detectOptimalSettings(detector)) {
  startThermalMonitoring();
  qlog(QStringLiteral("⚙️ HardwareEncodingOptimizer: Initialized for ") +
       appleSiliconGenerationName(m_detector.generation()));
  qlog(QStringLiteral("   Settings: ") + settingsSummary());
}

HardwareEncodingOptimizer::~HardwareEncodingOptimizer() {
  qlog(QStringLiteral("🧹 HardwareEncodingOptimizer: Cleaned up thermal state observer"));
}

HardwareEncodingOptimizer& HardwareEncodingOptimizer::shared() {
  static auto* optimizer = new HardwareEncodingOptimizer(
      AppleSiliconDetector::shared(), [] { return LinuxThermal::readState(); }, NotificationCenter::defaultCenter(),
      Scheduler::main());
  return *optimizer;
}

HardwareOptimizedSettings HardwareEncodingOptimizer::detectOptimalSettings(const AppleSiliconDetector& detector) {
  using G = AppleSiliconGeneration;
  HardwareOptimizedSettings settings;
  switch (detector.generation()) {
    case G::m1:
    case G::m2:
      settings.maxFPS = detector.totalMemoryGB() <= 8 ? 30 : 60;
      settings.bitRateMultiplier = 0.9;
      settings.thermalThrottlingEnabled = true;
      qlog(QStringLiteral("⚙️ M1/M2-Optimized: H.264, %1fps, conservative").arg(settings.maxFPS));
      break;
    case G::m3:
    case G::m4:
    case G::unknown:
      settings.maxFPS = 60;
      settings.bitRateMultiplier = 1.3;
      settings.thermalThrottlingEnabled = true;
      qlog(QStringLiteral("⚙️ M3/M4-Optimized: H.264, 60fps, balanced"));
      break;
    case G::mPro:
    case G::mMax:
    case G::mUltra:
      settings.maxFPS = 60;
      settings.bitRateMultiplier = 1.5;
      settings.thermalThrottlingEnabled = false;
      qlog(QStringLiteral("⚙️ Pro/Max/Ultra-Optimized: H.264, 60fps, maximum quality"));
      break;
    case G::intel:
      settings.maxFPS = 60;
      settings.bitRateMultiplier = 1.2;
      settings.thermalThrottlingEnabled = true;
      qlog(QStringLiteral("⚙️ Intel-Optimized: H.264, 60fps, hardware encoding"));
      break;
  }
  return settings;
}

QString HardwareEncodingOptimizer::settingsSummary() const {
  return QStringLiteral("Codec: h264, FPS: %1, BitRate: %2x, Thermal: %3")
      .arg(m_optimizedSettings.maxFPS)
      .arg(m_optimizedSettings.bitRateMultiplier)
      .arg(m_optimizedSettings.thermalThrottlingEnabled ? QStringLiteral("ON") : QStringLiteral("OFF"));
}

RecommendedEncoderSettings HardwareEncodingOptimizer::recommendedEncoderSettings() const {
  RecommendedEncoderSettings out;
  out.codec = QStringLiteral("h264");
  out.frameRate = m_optimizedSettings.maxFPS;
  const ThermalState state = thermalState();
  if (m_optimizedSettings.thermalThrottlingEnabled && state != ThermalState::nominal) {
    out.frameRate = int(m_optimizedSettings.maxFPS * thermalFactor(state));
    qlog(QStringLiteral("🌡️ Thermal throttling: %1fps → %2fps (state: %3)")
             .arg(m_optimizedSettings.maxFPS)
             .arg(out.frameRate)
             .arg(thermalStateName(state)));
  }
  // Multipliers are written with one decimal; rounding first keeps 0.9 × 10 M at 9,000,000.
  out.bitRate = qint64(qRound64(m_optimizedSettings.bitRateMultiplier * 1000.0) * 10000);
  return out;
}

void HardwareEncodingOptimizer::startThermalMonitoring() {
  m_thermalState = int(m_thermal ? m_thermal() : ThermalState::nominal);
  qlog(QStringLiteral("🌡️ Thermal monitoring started (current: %1)").arg(thermalStateName(thermalState())));
  if (m_monitoring) return;
  m_monitoring = true;
  scheduleThermalPoll();
}

void HardwareEncodingOptimizer::scheduleThermalPoll() {
  QPointer<HardwareEncodingOptimizer> self(this);
  m_scheduler.after(
      kThermalPollMs,
      [self] {
        if (self) self->pollThermal();
      },
      this);
}

void HardwareEncodingOptimizer::pollThermal() {
  // The kernel announces no thermal changes to applications; noticing one is reading the zones.
  const ThermalState now = m_thermal ? m_thermal() : ThermalState::nominal;
  if (now != thermalState()) thermalStateDidChange();
  scheduleThermalPoll();
}

void HardwareEncodingOptimizer::thermalStateDidChange() {
  m_thermalState = int(m_thermal ? m_thermal() : ThermalState::nominal);
  qlog(QStringLiteral("🌡️ Thermal state changed: ") + thermalStateName(thermalState()));
  if (m_optimizedSettings.thermalThrottlingEnabled) m_center.post(QStringLiteral("ThermalStateChanged"));
}
