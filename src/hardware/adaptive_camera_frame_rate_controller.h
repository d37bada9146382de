#pragma once

#include <QObject>
#include <QString>
#include <memory>

class AppleSiliconDetector;
class NotificationCenter;
class Scheduler;
struct Notification;

// The part of a camera the frame-rate controller drives. The camera engine supplies one when it
// hands the controller a device.
class FrameRateAdjustableDevice {
 public:
  virtual ~FrameRateAdjustableDevice() = default;
  // False with a reason when the device cannot be configured now.
  virtual bool lockForConfiguration(QString* error) = 0;
  // A frame duration of value/timescale seconds, for both the shortest and longest frame.
  virtual void setActiveFrameDurations(qint64 value, qint32 timescale) = 0;
  virtual void unlockForConfiguration() = 0;
};

// Lowers a camera's frame rate while memory runs short and restores it afterwards, either at
// once or in steps. It acts only while active and holding a device; until something hands it
// one, every request is ignored.
class AdaptiveFrameRateController : public QObject {
  Q_OBJECT
 public:
  static constexpr int kFloorFrameRate = 15;
  static constexpr int kReductionStepFps = 5;
  static constexpr int kReductionIntervalMs = 2000;
  static constexpr int kRestorationStepFps = 3;
  static constexpr int kRestorationIntervalMs = 1000;

  static AdaptiveFrameRateController& shared();

  AdaptiveFrameRateController(NotificationCenter& center, Scheduler& scheduler,
                              AppleSiliconDetector& detector, QObject* parent = nullptr);
  ~AdaptiveFrameRateController() override;

  int originalFrameRate() const { return m_originalFrameRate; }
  int currentFrameRate() const { return m_currentFrameRate; }
  int targetFrameRate() const { return m_targetFrameRate; }
  bool isActive() const { return m_isActive; }
  std::shared_ptr<FrameRateAdjustableDevice> activeDevice() const { return m_activeDevice; }
  bool hasTransitionTimer() const { return m_timerRunning; }
  AppleSiliconDetector& detector() const { return *m_detector; }

  void setActive(bool active) { m_isActive = active; }
  void setActiveDevice(std::shared_ptr<FrameRateAdjustableDevice> device) { m_activeDevice = std::move(device); }

  void reduceFrameRate(double fraction);
  void beginGradualReduction(double fraction);
  void beginGradualRestoration();
  void memoryPressureDidChange(const Notification& notification);

 private:
  bool canAct() const { return m_isActive && m_activeDevice; }
  int reducedRate(double fraction) const;
  void startTimer(int intervalMs, void (AdaptiveFrameRateController::*step)());
  void invalidateTimer();
  void stepGradualReduction();
  void stepGradualRestoration();
  void applyFrameRate(int rate, FrameRateAdjustableDevice& device);
  void postFrameRateChange();

  NotificationCenter* m_center;
  Scheduler* m_scheduler;
  AppleSiliconDetector* m_detector;
  quint64 m_observerToken = 0;

  int m_originalFrameRate = 30;
  int m_currentFrameRate = 30;
  int m_targetFrameRate = 30;
  bool m_isActive = false;
  std::shared_ptr<FrameRateAdjustableDevice> m_activeDevice;

  // The repeating timer: each tick re-arms itself while its generation is current, so
  // invalidating is bumping the generation.
  bool m_timerRunning = false;
  quint64 m_timerGeneration = 0;
};
