// The rules that keep the recording engine and the recording target consistent with each
// other, with the display mode and with the AppCore audio mode.

#include "settings/store/camera_power_control.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/allowed_recording_targets.h"
#include "settings/store/recording_activity.h"
#include "settings/store/app_settings.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

namespace {

const QString kSC = QStringLiteral("sc");
const QString kAppCore = QStringLiteral("appcore");
const QString kMain = QStringLiteral("main");
const QString kCurrent = QStringLiteral("current");
const QString kLastMobilityKey = QStringLiteral("LastMobilityCoreRecordingTarget");
const QString kLastAppKey = QStringLiteral("LastAppCoreRecordingTarget");

bool onMainThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

QString quoted(const QString& text) { return QLatin1Char('\'') + text + QLatin1Char('\''); }

}  // namespace

QStringList AppSettings::allowedRecordingTargets(bool admitWebTarget) const {
  return RecordingTargetCatalog::allowedTargets(recordingEngine(), displayMode(), appCoreAudioCaptureMode(),
                                                admitWebTarget);
}

QStringList AppSettings::allowedTargetsForSettings() const {
  return allowedRecordingTargets(webRecordingNetworkEnabled());
}

QString AppSettings::normalizedRecordingTarget(const QString& target) const {
  return RecordingTargetCatalog::normalizedTarget(target, allowedTargetsForSettings());
}

bool AppSettings::isAllDisplaysRecordingMode() const {
  return displayMode() == QLatin1String("multi") && recordingTarget() == QLatin1String("all") &&
         recordingEngine() == kSC;
}

bool AppSettings::isMicrophoneEnabledForCurrentEngine() const {
  const QString engine = recordingEngine();
  if (engine == kAppCore) return appCoreMicrophoneEnabled();
  if (engine == kSC) return recordMicrophone();
  return false;
}

bool AppSettings::isAppCoreOptionActive() const {
  return recordingEngine() == kAppCore && appCoreAudioCaptureMode() == QLatin1String("perAppAudio");
}

bool AppSettings::isAppCoreWindowTargetAllowed() const {
  return isAppCoreOptionActive() && recordingTarget() == QLatin1String("window");
}

void AppSettings::adjustRecordingTargetAfterInit() {
  const QString target = normalizedRecordingTarget(recordingTarget());
  if (target == recordingTarget()) return;
  setRecordingTarget(target);
  qlog(QStringLiteral("🔧 AppSettings: Post-init - Adjusted recording target to ") + quoted(target));
}

void AppSettings::recordingEngineWriteHook(const QString& previousEngine) {
  if (onMainThread()) {
    handleRecordingEngineChange(previousEngine);
    return;
  }
  QPointer<AppSettings> weak(this);
  m_scheduler.async([weak, previousEngine] {
    if (weak) weak->handleRecordingEngineChange(previousEngine);
  });
}

void AppSettings::handleRecordingEngineChange(const QString& previous) {
  // Our own writes of the engine below come back here; they must not start another run.
  if (isApplyingRecordingEngineChange) return;
  isApplyingRecordingEngineChange = true;
  struct ClearFlag {
    bool& flag;
    ~ClearFlag() { flag = false; }
  } clearFlag{isApplyingRecordingEngineChange};

  if (recordingEngine().isEmpty()) {
    qlog(QStringLiteral("⚠️ AppSettings: Empty engine detected, defaulting to 'sc'"));
    setRecordingEngine(kSC);
  }
  const QString engine = recordingEngine();
  qlog(QStringLiteral("🔧 AppSettings: Engine change attempted from ") + quoted(previous) + QStringLiteral(" to ") +
       quoted(engine));
  if (engine == previous) return;

  const RecordingActivity* activity = RecordingActivity::installed();
  const bool allowed = !activity || activity->canChangeEngine();
  qlog(QStringLiteral("🔧 AppSettings: canChangeEngine() returned ") +
       (allowed ? QStringLiteral("true") : QStringLiteral("false")));
  if (!allowed) {
    qlog(QStringLiteral("🚫 AppSettings: Engine change blocked - active engine must be stopped first"));
    setRecordingEngine(previous);
    sayChangeRefused(HeldSetting::engine);
    return;
  }
  qlog(QStringLiteral("🔧 AppSettings: Recording engine changed to ") + quoted(engine));

  if (previous == kSC && engine != kSC) {
    const QString target = recordingTarget();
    m_lastMobilityCoreRecordingTarget = target;
    m_defaults.set(kLastMobilityKey, target);
    qlog(QStringLiteral("💾 AppSettings: Saved MobilityCore recording target ") + quoted(target));
    const QString replacement = engine == kAppCore ? kMain : kCurrent;
    if (target == QLatin1String("region") || target == QLatin1String("multiWindow") ||
        target == QLatin1String("multiRegion")) {
      setRecordingTarget(replacement);
      qlog(QStringLiteral("🔧 AppSettings: Reset Region/Multi-Window target to ") + quoted(replacement) +
           QStringLiteral(" (not supported by ") + engine + QStringLiteral(")"));
    } else if (target == QLatin1String("window") &&
               !(engine == kAppCore && appCoreAudioCaptureMode() == QLatin1String("perAppAudio"))) {
      setRecordingTarget(replacement);
      qlog(QStringLiteral("🔧 AppSettings: Reset Window target to ") + quoted(replacement) +
           QStringLiteral(" (not supported by ") + engine + QStringLiteral(")"));
    }
  }

  if (previous != kSC && engine == kSC) {
    if (m_lastMobilityCoreRecordingTarget.isEmpty())
      m_lastMobilityCoreRecordingTarget = m_defaults.stringOr(kLastMobilityKey, kCurrent);
    const QString restored = m_lastMobilityCoreRecordingTarget;
    setRecordingTarget(restored);
    qlog(QStringLiteral("💾 AppSettings: Restored MobilityCore recording target ") + quoted(restored));
  }

  if (engine == kSC && recordingTarget().isEmpty()) {
    const QString target = m_lastMobilityCoreRecordingTarget.isEmpty() ? kCurrent : m_lastMobilityCoreRecordingTarget;
    setRecordingTarget(target);
    qlog(QStringLiteral("🔧 AppSettings: Ensured MobilityCore has valid recording target ") + quoted(target));
  }

  if (engine == kAppCore) {
    const QStringList allowedTargets = allowedRecordingTargets(false);
    if (displayMode() == QLatin1String("single")) {
      if (allowedTargets.contains(recordingTarget())) {
        qlog(QStringLiteral("🔧 AppSettings: Keeping AppCore target ") + quoted(recordingTarget()) +
             QStringLiteral(" (single display mode)"));
      } else {
        const QString wanted = m_lastAppCoreRecordingTarget.isEmpty() ? kMain : m_lastAppCoreRecordingTarget;
        const QString target = RecordingTargetCatalog::normalizedTarget(wanted, allowedTargets);
        setRecordingTarget(target);
        qlog(QStringLiteral("🔧 AppSettings: Set AppCore target to ") + quoted(target) +
             QStringLiteral(" (single display mode)"));
      }
    } else {
      if (m_lastAppCoreRecordingTarget.isEmpty())
        m_lastAppCoreRecordingTarget = m_defaults.stringOr(kLastAppKey, kCurrent);
      const QString current = recordingTarget();
      const QString wanted = allowedTargets.contains(current)                         ? current
                             : allowedTargets.contains(m_lastAppCoreRecordingTarget) ? m_lastAppCoreRecordingTarget
                                                                                     : kCurrent;
      const QString target = RecordingTargetCatalog::normalizedTarget(wanted, allowedTargets);
      setRecordingTarget(target);
      qlog(QStringLiteral("🔧 AppSettings: Set AppCore target to ") + quoted(target) +
           QStringLiteral(" (multi-display mode)"));
    }
    setAppCoreAudioCaptureEnabled(true);
  }

  m_defaults.set(QStringLiteral("RecordingEngine"), engine);
  m_defaults.synchronize();
  qlog(QStringLiteral("💾 AppSettings: Recording engine preference saved to UserDefaults"));
  post(QStringLiteral("RecordingConfigChanged"));

  const bool showCard = engine == QLatin1String("cameracore");
  if (showCameraCoreCard() != showCard) setShowCameraCoreCard(showCard);
}

void AppSettings::recordingTargetWriteHook(const QString& previousTarget) {
  const QString engine = recordingEngine();
  if (engine == kSC && recordingTarget().isEmpty()) {
    const QString target = m_lastMobilityCoreRecordingTarget.isEmpty() ? kCurrent : m_lastMobilityCoreRecordingTarget;
    setRecordingTarget(target);
    qlog(QStringLiteral("🔧 AppSettings: Prevented empty recording target for MobilityCore, using ") + quoted(target));
  }
  const QStringList appCoreTargets = engine == kAppCore ? allowedRecordingTargets(false) : QStringList();
  if (engine == kAppCore) {
    const QString target = recordingTarget();
    if (target.isEmpty() || !appCoreTargets.contains(target)) {
      const QString replacement = RecordingTargetCatalog::normalizedTarget(target.isEmpty() ? kMain : target, appCoreTargets);
      setRecordingTarget(replacement);
      qlog(QStringLiteral("🔧 AppSettings: Prevented invalid recording target for AppCore, using ") + quoted(replacement));
      return;
    }
  }
  const QString target = recordingTarget();

  // Picking something on screen hides the overlay camera of the current engine.
  if (!RecordingTargetCatalog::isSelectionTarget(previousTarget) && RecordingTargetCatalog::isSelectionTarget(target)) {
    const QString reason = QStringLiteral("SuppressedRecordingTarget");
    CameraPowerControl* camera = CameraPowerControl::installed();
    if (engine == kSC && cameraEnabled()) {
      if (camera) camera->setMobilityCoreCameraEnabled(false, reason);
      else setCameraEnabled(false);
    } else if (engine == kAppCore && appCoreCameraEnabled()) {
      if (camera) camera->setAppCoreCameraEnabled(false, reason);
      else setAppCoreCameraEnabled(false);
    }
  }

  if (engine == kSC && !target.isEmpty()) {
    m_lastMobilityCoreRecordingTarget = target;
    m_defaults.set(kLastMobilityKey, target);
  } else if (engine == kAppCore && !target.isEmpty() && appCoreTargets.contains(target)) {
    m_lastAppCoreRecordingTarget = target;
    m_defaults.set(kLastAppKey, target);
  }
  m_defaults.set(QStringLiteral("RecordingTarget"), target);
  m_defaults.synchronize();
  applyPresetRule(PresetRule::currentEngine);
  post(QStringLiteral("RecordingConfigChanged"));
}

void AppSettings::displayModeTargetAdjustment() {
  if (isApplyingPreset) return;
  const QString target = normalizedRecordingTarget(recordingTarget());
  if (target == recordingTarget()) return;
  setRecordingTarget(target);
  qlog(QStringLiteral("🔧 AppSettings: Adjusted recording target to ") + quoted(target) +
       QStringLiteral(" for display mode ") + quoted(displayMode()));
}

void AppSettings::appCoreAudioModeTargetAdjustment() {
  if (recordingEngine() != kAppCore) return;
  applyPresetRule(PresetRule::appCore);
  if (appCoreAudioCaptureMode() == QLatin1String("fullSystemAudio") && recordingTarget() == QLatin1String("window")) {
    setRecordingTarget(kMain);
    qlog(QStringLiteral("🔧 AppSettings: Reset Window target to 'main' (AppCore Full System Audio)"));
    return;
  }
  const QString target = RecordingTargetCatalog::normalizedTarget(recordingTarget(), allowedRecordingTargets(false));
  if (target == recordingTarget()) return;
  setRecordingTarget(target);
  qlog(QStringLiteral("🔧 AppSettings: Adjusted recording target to ") + quoted(target) +
       QStringLiteral(" after audio mode change"));
}

void AppSettings::webRecordingNetworkTargetRecheck() {
  const QStringList allowedTargets = allowedTargetsForSettings();
  const QString current = recordingTarget();
  if (allowedTargets.contains(current)) return;
  const QString target = RecordingTargetCatalog::normalizedTarget(current, allowedTargets);
  if (target != current) setRecordingTarget(target);
}
