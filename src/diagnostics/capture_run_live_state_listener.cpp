#include "diagnostics/capture_run_live_state_listener.h"

#include "diagnostics/capture_run_observer.h"
#include "diagnostics/capture_run_settings.h"
#include "platform/foundation/scheduler.h"
#include "recording/manager/recording_manager.h"

#include <QPointer>

namespace {

QString flag(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

QString cameraCoreStateName(RecordingManager::CameraCoreState state) {
  using S = RecordingManager::CameraCoreState;
  switch (state) {
    case S::idle: return QStringLiteral("idle");
    case S::preparing: return QStringLiteral("preparing");
    case S::recording: return QStringLiteral("recording");
    case S::paused: return QStringLiteral("paused");
    case S::finalizing: return QStringLiteral("finalizing");
  }
  return QStringLiteral("idle");
}

}  // namespace

CaptureRunLiveStateListener::CaptureRunLiveStateListener(CaptureRunObserver& observer, CaptureRunSettings* settings,
                                                         RecordingManager& manager, Scheduler& scheduler,
                                                         QObject* parent)
    : QObject(parent), m_observer(observer), m_settings(settings), m_manager(manager), m_scheduler(scheduler) {}

CaptureRunLiveStateListener& CaptureRunLiveStateListener::shared() {
  static auto* listener = new CaptureRunLiveStateListener(CaptureRunObserver::shared(), nullptr,
                                                          RecordingManager::shared(), Scheduler::main());
  return *listener;
}

CaptureRunSettings& CaptureRunLiveStateListener::settings() const {
  return m_settings ? *m_settings : CaptureRunSettings::current();
}

void CaptureRunLiveStateListener::start() {
  if (m_started) return;
  m_started = true;
  // Change announcements are handled one turn later, when the new values are in place.
  m_subscriptions.push_back(
      connect(&settings(), &CaptureRunSettings::changed, this, &CaptureRunLiveStateListener::scheduleRefresh));
  m_subscriptions.push_back(
      connect(&m_manager, &RecordingManager::stateChanged, this, &CaptureRunLiveStateListener::scheduleRefresh));
  m_subscriptions.push_back(
      connect(&m_observer, &CaptureRunObserver::stateChanged, this, &CaptureRunLiveStateListener::scheduleRefresh));
  scheduleRefresh();  // the observer's current state
}

void CaptureRunLiveStateListener::scheduleRefresh() {
  QPointer<CaptureRunLiveStateListener> self(this);
  m_scheduler.async([self] {
    if (self) self->refresh();
  });
}

QString CaptureRunLiveStateListener::recordingStateSummary(const RecordingManager& manager) {
  const auto camera = manager.cameraCoreState();
  const bool cameraPaused = camera == RecordingManager::CameraCoreState::paused;
  return QStringLiteral("isRecording=%1 engine=%2 webPaused=%3 cameraPaused=%4 cameraCore=%5")
      .arg(flag(manager.isRecording()), mobilityCoreStateName(manager.mobilityCoreState()),
           flag(manager.isWebRecordingPaused()), flag(cameraPaused),
           camera ? cameraCoreStateName(*camera) : QStringLiteral("none"));
}

CaptureRunLiveStateListener::Snapshot CaptureRunLiveStateListener::currentValues(CaptureRunKind* kind) const {
  const CaptureRunSettings& s = settings();
  QString engine = s.recordingEngine();
  if (engine != QLatin1String("appcore") && engine != QLatin1String("cameracore")) engine = QStringLiteral("sc");
  Snapshot values;
  if (engine == QLatin1String("appcore")) {
    values.microphoneOn = s.appCoreMicrophoneEnabled();
    values.cameraOn = s.appCoreCameraEnabled();
  } else if (engine == QLatin1String("cameracore")) {
    values.microphoneOn = s.cameraCoreAudioEnabled();
    const auto camera = m_manager.cameraCoreState();
    values.cameraOn = camera && *camera != RecordingManager::CameraCoreState::idle;
  } else {
    values.microphoneOn = s.recordMicrophone();
    values.cameraOn = s.cameraEnabled();
  }
  values.target = s.recordingTarget();
  values.recordingState = recordingStateSummary(m_manager);
  *kind = engine == QLatin1String("sc") && values.target == QLatin1String("webRecording") ? CaptureRunKind::webRecording
                                                                                          : CaptureRunKind::recording;
  return values;
}

void CaptureRunLiveStateListener::refresh() {
  if (!m_observer.isSessionActive()) {
    m_last.reset();
    return;
  }
  CaptureRunKind kind = CaptureRunKind::recording;
  const Snapshot now = currentValues(&kind);
  const bool all = !m_last;
  auto onOff = [](bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); };
  // Set before writing: each write republishes the run, which schedules another refresh.
  const std::optional<Snapshot> previous = m_last;
  m_last = now;
  if (all || previous->microphoneOn != now.microphoneOn)
    m_observer.noteConfiguration(kind, QStringLiteral("microphone ") + onOff(now.microphoneOn));
  if (all || previous->cameraOn != now.cameraOn)
    m_observer.noteConfiguration(kind, QStringLiteral("camera ") + onOff(now.cameraOn));
  if (all || previous->target != now.target)
    m_observer.noteConfiguration(kind, QStringLiteral("recording target ") + now.target);
  if (all || previous->recordingState != now.recordingState)
    m_observer.noteConfiguration(kind, QStringLiteral("recording state ") + now.recordingState);
}
