#include "hardware/adaptive_camera_frame_rate_controller.h"

#include "hardware/hardware_detector.h"
#include "hardware/system_memory_pressure.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"

#include <QPointer>
#include <algorithm>

AdaptiveFrameRateController& AdaptiveFrameRateController::shared() {
  static AdaptiveFrameRateController* controller = new AdaptiveFrameRateController(
      NotificationCenter::defaultCenter(), Scheduler::main(), AppleSiliconDetector::shared());
  return *controller;
}

AdaptiveFrameRateController::AdaptiveFrameRateController(NotificationCenter& center, Scheduler& scheduler,
                                                         AppleSiliconDetector& detector, QObject* parent)
    : QObject(parent), m_center(&center), m_scheduler(&scheduler), m_detector(&detector) {
  qlog(QStringLiteral("🎬 AdaptiveFrameRateController: Initialized"));
  m_observerToken = m_center->addObserver(
      QStringLiteral("MemoryPressureDidChange"),
      [this](const Notification& notification) { memoryPressureDidChange(notification); });
}

AdaptiveFrameRateController::~AdaptiveFrameRateController() {
  m_center->removeObserver(m_observerToken);
  invalidateTimer();
}

int AdaptiveFrameRateController::reducedRate(double fraction) const {
  const int rate = m_originalFrameRate - int(m_originalFrameRate * fraction);
  return rate < kFloorFrameRate + 1 ? kFloorFrameRate : rate;
}

void AdaptiveFrameRateController::reduceFrameRate(double fraction) {
  if (!canAct()) return;
  const int rate = reducedRate(fraction);
  if (rate == m_currentFrameRate) return;
  qlog(QStringLiteral("🎬 AdaptiveFPS: Reducing from %1 to %2 fps (%3% reduction)")
           .arg(m_currentFrameRate)
           .arg(rate)
           .arg(int(fraction * 100)));
  applyFrameRate(rate, *m_activeDevice);
  m_currentFrameRate = rate;
  postFrameRateChange();
}

void AdaptiveFrameRateController::beginGradualReduction(double fraction) {
  if (!canAct()) return;
  const int target = reducedRate(fraction);
  if (target >= m_currentFrameRate) return;
  m_targetFrameRate = target;
  qlog(QStringLiteral("🎬 AdaptiveFPS: GRADUAL reduction from %1 to %2 fps (5 fps every 2s)")
           .arg(m_currentFrameRate)
           .arg(target));
  startTimer(kReductionIntervalMs, &AdaptiveFrameRateController::stepGradualReduction);
}

void AdaptiveFrameRateController::beginGradualRestoration() {
  if (!canAct() || m_currentFrameRate >= m_originalFrameRate) return;
  m_targetFrameRate = m_originalFrameRate;
  qlog(QStringLiteral("✅ AdaptiveFPS: GRADUAL restoration from %1 to %2 fps (3 fps every 1s)")
           .arg(m_currentFrameRate)
           .arg(m_originalFrameRate));
  startTimer(kRestorationIntervalMs, &AdaptiveFrameRateController::stepGradualRestoration);
}

void AdaptiveFrameRateController::startTimer(int intervalMs, void (AdaptiveFrameRateController::*step)()) {
  invalidateTimer();
  m_timerRunning = true;
  const quint64 generation = m_timerGeneration;
  // The context drops the tick when the controller is gone, the generation when it was replaced.
  std::shared_ptr<std::function<void()>> tick = std::make_shared<std::function<void()>>();
  *tick = [this, generation, intervalMs, step, weakTick = std::weak_ptr(tick)] {
    if (generation != m_timerGeneration) return;
    (this->*step)();
    if (generation != m_timerGeneration) return;
    if (auto next = weakTick.lock()) m_scheduler->after(intervalMs, [next] { (*next)(); }, this);
  };
  m_scheduler->after(intervalMs, [tick] { (*tick)(); }, this);
}

void AdaptiveFrameRateController::invalidateTimer() {
  ++m_timerGeneration;
  m_timerRunning = false;
}

void AdaptiveFrameRateController::stepGradualReduction() {
  if (!m_activeDevice) {
    invalidateTimer();
    return;
  }
  if (m_targetFrameRate < m_currentFrameRate) {
    const int rate = std::max(m_targetFrameRate, m_currentFrameRate - kReductionStepFps);
    applyFrameRate(rate, *m_activeDevice);
    m_currentFrameRate = rate;
    postFrameRateChange();
    qlog(QStringLiteral("📉 AdaptiveFPS: Step reduced to %1 fps (target: %2 fps)").arg(rate).arg(m_targetFrameRate));
  } else {
    invalidateTimer();
    qlog(QStringLiteral("✅ AdaptiveFPS: Gradual reduction complete at %1 fps").arg(m_currentFrameRate));
  }
}

void AdaptiveFrameRateController::stepGradualRestoration() {
  if (!m_activeDevice) {
    invalidateTimer();
    return;
  }
  if (m_currentFrameRate < m_targetFrameRate) {
    const int rate = std::min(m_targetFrameRate, m_currentFrameRate + kRestorationStepFps);
    applyFrameRate(rate, *m_activeDevice);
    m_currentFrameRate = rate;
    postFrameRateChange();
    qlog(QStringLiteral("📈 AdaptiveFPS: Step restored to %1 fps (target: %2 fps)").arg(rate).arg(m_targetFrameRate));
  } else {
    invalidateTimer();
    qlog(QStringLiteral("✅ AdaptiveFPS: Gradual restoration complete at %1 fps").arg(m_currentFrameRate));
  }
}

void AdaptiveFrameRateController::applyFrameRate(int rate, FrameRateAdjustableDevice& device) {
  QString error;
  if (!device.lockForConfiguration(&error)) {
    qlog(QStringLiteral("❌ AdaptiveFPS: Failed to set frame rate: ") + error);
    return;
  }
  device.setActiveFrameDurations(1, rate);
  device.unlockForConfiguration();
  qlog(QStringLiteral("✅ AdaptiveFPS: Applied %1 fps to camera device").arg(rate));
}

void AdaptiveFrameRateController::postFrameRateChange() {
  QPointer<AdaptiveFrameRateController> self(this);
  m_scheduler->async([self] {
    if (!self) return;
    self->m_center->post(QStringLiteral("FrameRateDidChange"), QVariant::fromValue<QObject*>(self.data()),
                         {{QStringLiteral("originalFPS"), self->m_originalFrameRate},
                          {QStringLiteral("currentFPS"), self->m_currentFrameRate}});
  });
}

void AdaptiveFrameRateController::memoryPressureDidChange(const Notification& notification) {
  if (!m_isActive) return;
  const auto pressure = systemMemoryPressureFromVariant(notification.userInfo.value(QStringLiteral("pressure")));
  const QVariant percentage = notification.userInfo.value(QStringLiteral("percentage"));
  if (!pressure || percentage.metaType() != QMetaType::fromType<double>()) return;
  qlog(QStringLiteral("🎬 AdaptiveFPS: Responding to pressure: %1 (%2%)")
           .arg(systemMemoryPressureTitle(*pressure), QString::asprintf("%.1f", percentage.toDouble())));
}
