#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>

class AppleSiliconDetector;
class NotificationCenter;
class Scheduler;

enum class ThermalState { nominal, fair, serious, critical };
QString thermalStateName(ThermalState state);  // "nominal", "fair", "serious", "critical"

struct HardwareOptimizedSettings {
  enum class PreferredCodec { h264 };
  PreferredCodec preferredCodec = PreferredCodec::h264;
  int maxFPS = 60;
  double bitRateMultiplier = 1.0;
  bool thermalThrottlingEnabled = true;
};

struct RecommendedEncoderSettings {
  QString codec;  // "h264"
  int frameRate = 0;
  qint64 bitRate = 0;
};

namespace LinuxThermal {
// The hottest state over the thermal zones under <root> (normally /sys/class/thermal): a zone at
// or above its "critical" trip point is critical, its "hot" trip point serious, its "passive"
// trip point fair. No zones, or none with trip points, is nominal.
ThermalState readState(const QString& root = QStringLiteral("/sys/class/thermal"));
}  // namespace LinuxThermal

// Chooses the base encoder settings for this machine and lowers the frame rate as it heats up.
class HardwareEncodingOptimizer : public QObject {
  Q_OBJECT
 public:
  using ThermalReader = std::function<ThermalState()>;
  // How often the thermal zones are read for a change.
  static constexpr int kThermalPollMs = 10000;

  HardwareEncodingOptimizer(AppleSiliconDetector& detector, ThermalReader thermal, NotificationCenter& center,
                            Scheduler& scheduler, QObject* parent = nullptr);
  ~HardwareEncodingOptimizer() override;
  static HardwareEncodingOptimizer& shared();

  const HardwareOptimizedSettings& optimizedSettings() const { return m_optimizedSettings; }
  ThermalState thermalState() const { return ThermalState(m_thermalState.load()); }

  static HardwareOptimizedSettings detectOptimalSettings(const AppleSiliconDetector& detector);
  QString settingsSummary() const;
  // May be called from any thread.
  RecommendedEncoderSettings recommendedEncoderSettings() const;

  void startThermalMonitoring();
  // Re-reads the thermal state; announces "ThermalStateChanged" while throttling is on.
  void thermalStateDidChange();

 private:
  void scheduleThermalPoll();
  void pollThermal();

  AppleSiliconDetector& m_detector;
  ThermalReader m_thermal;
  NotificationCenter& m_center;
  Scheduler& m_scheduler;
  HardwareOptimizedSettings m_optimizedSettings;
  std::atomic<int> m_thermalState{int(ThermalState::nominal)};
  bool m_monitoring = false;
};
