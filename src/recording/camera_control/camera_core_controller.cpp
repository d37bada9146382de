#include "recording/camera_control/camera_core_controller.h"

#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "settings/store/app_settings.h"

#include <QMetaMethod>
#include <QPointer>

QString CameraCoreController::State::text() const {
  switch (kind) {
    case StateCase::idle: return QStringLiteral("idle");
    case StateCase::recording: return QStringLiteral("recording(") + fileURL.toLocalFile() + QLatin1Char(')');
    case StateCase::finalizing: return QStringLiteral("finalizing");
    case StateCase::interrupted: return QStringLiteral("interrupted(") + reason + QLatin1Char(')');
    case StateCase::recovering: return QStringLiteral("recovering(") + reason + QLatin1Char(')');
  }
  return QStringLiteral("idle");
}

CameraCoreController::CameraCoreController(std::shared_ptr<CameraCoreRecorder> recorder, Scheduler* scheduler,
                                           QObject* parent)
    : QObject(parent), m_recorder(std::move(recorder)), m_scheduler(scheduler) {
  if (m_recorder && m_recorder->reportsState()) followRecorder();
}

void CameraCoreController::followRecorder() {
  // Every report hops to this controller's thread; one arriving after the controller is gone
  // does nothing (but the pause notification, which others listen to, is still posted).
  std::weak_ptr<bool> alive = m_alive;
  Scheduler* hop = &scheduler();
  CameraCoreRecorderCallbacks callbacks;
  callbacks.stateChanged = [this, alive, hop](CameraCoreRecorderCallbacks::StateCase kind, const QUrl& file,
                                              const QString& reason) {
    hop->async([this, alive, kind, file, reason] {
      if (alive.expired()) return;
      State state;
      state.kind = StateCase(int(kind));
      if (state.kind == StateCase::recording) state.fileURL = file;
      if (state.kind == StateCase::interrupted || state.kind == StateCase::recovering) state.reason = reason;
      setState(state);
    });
  };
  callbacks.pausedChanged = [this, alive, hop](bool paused) {
    hop->async([this, alive, paused] {
      if (!alive.expired()) setPaused(paused);
      NotificationCenter::defaultCenter().post(QStringLiteral("CameraCoreRecordingPausedChanged"), QVariant(paused));
    });
  };
  callbacks.logLine = [this, alive, hop](const QString& line) {
    hop->async([this, alive, line] {
      if (!alive.expired()) m_lastLogLine = line;
    });
  };
  callbacks.statusChanged = [this, alive, hop](const std::optional<QString>& message) {
    hop->async([this, alive, message] {
      if (alive.expired() || m_statusMessage == message) return;
      m_statusMessage = message;
      emit statusChanged();
    });
  };
  callbacks.captureStatusChanged = [this, alive, hop] {
    hop->async([this, alive] {
      if (!alive.expired()) emit statusChanged();
    });
  };
  callbacks.filterChanged = [this, alive, hop](CameraCoreFilterID filter) {
    hop->async([this, alive, filter] {
      if (alive.expired() || m_activeFilterID == filter) return;
      m_activeFilterID = filter;
      emit statusChanged();
    });
  };
  callbacks.recordingInterrupted = [this, alive, hop](const QString& reason, const QString& description) {
    hop->async([this, alive, reason, description] {
      if (!alive.expired()) endInterruptedRecording(reason, description);
    });
  };
  m_recorder->setCallbacks(std::move(callbacks));
}

void CameraCoreController::endInterruptedRecording(const QString& reason, const QString& description) {
  m_lastErrorText = description;
  // The recording manager, when it follows this window, stops the recording itself: its notice
  // and the capture history then tell what happened, and its report of the end (what was kept is
  // known only once the file is judged) says the same. Without it nobody else would.
  if (isSignalConnected(QMetaMethod::fromSignal(&CameraCoreController::recordingInterrupted))) {
    emit recordingInterrupted(reason);
    return;
  }
  if (m_state.kind == StateCase::recording) stopRecording(15.0, [](const CameraCoreRecordingResult&) {});
  emit recordingFailed(description);
}

void CameraCoreController::reportInterruptedRecordingEnd(const QString& description) {
  m_lastErrorText = description;
  emit recordingFailed(description);
}

void CameraCoreController::setPaused(bool paused) {
  const bool value = paused && m_state.kind == StateCase::recording;
  if (m_isRecordingPaused == value) return;
  m_isRecordingPaused = value;
  emit stateChanged();
}

CameraCoreController::~CameraCoreController() = default;

Scheduler& CameraCoreController::scheduler() const { return m_scheduler ? *m_scheduler : Scheduler::main(); }

void CameraCoreController::setState(State state) {
  if (m_state == state) return;
  m_state = std::move(state);
  if (m_state.kind != StateCase::recording) m_isRecordingPaused = false;
  emit stateChanged();
}

void CameraCoreController::setInterrupted(const QString& reason) { setState({StateCase::interrupted, {}, reason}); }
void CameraCoreController::setRecovering(const QString& reason) { setState({StateCase::recovering, {}, reason}); }

void CameraCoreController::selectPrimaryCamera(const QString& uniqueID) {
  AppSettings::shared().setCameraCoreCameraID(uniqueID);
  if (m_recorder && m_recorder->isSessionInUse()) applyConfigurationAndStartSession();
}

void CameraCoreController::selectSecondaryCamera(const std::optional<QString>& uniqueID) {
  if (m_recorder) m_recorder->selectSecondaryCamera(uniqueID);
}

void CameraCoreController::refreshMicrophoneSelection() {
  if (m_recorder) m_recorder->refreshMicrophoneSelection();
}

void CameraCoreController::applyConfigurationAndStartSession() {
  if (m_recorder) m_recorder->applyConfigurationAndStartSession();
}

void CameraCoreController::applyConfiguration() {
  if (m_recorder) m_recorder->applyConfiguration();
}

void CameraCoreController::startSession() {
  if (m_recorder) m_recorder->startSession();
}

void CameraCoreController::stopSession() {
  if (m_recorder) m_recorder->stopSession();
}

bool CameraCoreController::isPrimarySessionRunning() { return m_recorder && m_recorder->isPrimarySessionRunning(); }

void CameraCoreController::refreshPreviewBindings() {
  if (m_recorder) m_recorder->refreshPreviewBindings();
}

void CameraCoreController::refreshCaptureStatus() {
  if (m_recorder) m_recorder->refreshCaptureStatus();
}

void CameraCoreController::requestPermissions(std::function<void(bool)> completion) {
  if (!m_recorder) return completion(false);
  m_recorder->requestPermissions(std::move(completion));
}

void CameraCoreController::selectFilter(CameraCoreFilterID filter) {
  if (filter == m_activeFilterID || !m_recorder) return;
  m_activeFilterID = filter;
  m_recorder->selectFilter(filter);
  emit statusChanged();
}

void CameraCoreController::syncVideoLoupe() {
  if (m_recorder) m_recorder->syncVideoLoupe();
}

void CameraCoreController::startRecording(const QString& fileNamePrefix, CameraCoreRecorder::Completion completion) {
  if (m_state.kind != StateCase::idle || m_starting || !m_recorder) {
    completion(CameraCoreRecordingResult::failure(m_recorder ? QStringLiteral("Recording already in progress.")
                                                             : QStringLiteral("Camera recording is not available.")));
    return;
  }
  m_starting = true;
  std::weak_ptr<bool> alive = m_alive;
  Scheduler* hop = &scheduler();
  const bool mirrored = m_recorder->reportsState();
  m_recorder->startRecording(fileNamePrefix, [this, alive, hop, completion, mirrored](const CameraCoreRecordingResult& result) {
    hop->async([this, alive, completion, result, mirrored] {
      if (!alive.expired()) {
        m_starting = false;
        if (!result.succeeded()) m_lastErrorText = result.errorDescription;
        // A recorder with its own state has reported `recording` already.
        else if (!mirrored) setState({StateCase::recording, *result.file, {}});
      }
      completion(result);
    });
  });
}

void CameraCoreController::pauseRecording() {
  if (m_state.kind != StateCase::recording || !m_recorder) return;
  if (m_recorder->reportsState()) return m_recorder->pauseRecording();  // the flag follows its report
  m_recorder->pauseRecording();
  qlog(QStringLiteral("⏸️ CameraCore: Recording paused"));
  if (!m_isRecordingPaused) {
    m_isRecordingPaused = true;
    emit stateChanged();
  }
}

void CameraCoreController::resumeRecording() {
  if (m_state.kind != StateCase::recording || !m_isRecordingPaused || !m_recorder) return;
  if (m_recorder->reportsState()) return m_recorder->resumeRecording();
  m_recorder->resumeRecording();
  qlog(QStringLiteral("▶️ CameraCore: Recording resumed"));
  m_isRecordingPaused = false;
  emit stateChanged();
}

void CameraCoreController::stopRecording(double finalizeWatchdogSeconds, CameraCoreRecorder::Completion completion) {
  if (m_state.kind != StateCase::recording || !m_recorder) {
    completion(CameraCoreRecordingResult::failure(QStringLiteral("No active recording to stop.")));
    return;
  }
  if (m_recorder->reportsState()) {
    // The recorder finalises under its own watchdog and reports its state itself.
    std::weak_ptr<bool> alive = m_alive;
    Scheduler* hop = &scheduler();
    m_recorder->stopRecording(finalizeWatchdogSeconds, [this, alive, hop, completion](const CameraCoreRecordingResult& result) {
      hop->async([this, alive, completion, result] {
        if (!alive.expired() && !result.succeeded()) m_lastErrorText = result.errorDescription;
        completion(result);
      });
    });
    return;
  }
  setState({StateCase::finalizing, {}, {}});
  // Whichever comes first, the recorder's answer or the watchdog, completes the stop.
  auto pending = std::make_shared<CameraCoreRecorder::Completion>(std::move(completion));
  std::weak_ptr<bool> alive = m_alive;
  auto finish = [this, alive, pending](const CameraCoreRecordingResult& result) {
    if (!*pending) return;
    CameraCoreRecorder::Completion done = std::move(*pending);
    *pending = nullptr;
    if (!alive.expired()) setState({});
    done(result);
  };
  scheduler().after(int(finalizeWatchdogSeconds * 1000), [finish, pending] {
    if (!*pending) return;
    qlog(QStringLiteral("Finalize watchdog fired."));
    qlog(QStringLiteral("CameraCore: finalize timeout"));
    finish(CameraCoreRecordingResult::failure(QStringLiteral("Recording finalize timed out.")));
  });
  Scheduler* hop = &scheduler();
  m_recorder->stopRecording([hop, finish](const CameraCoreRecordingResult& result) {
    hop->async([finish, result] { finish(result); });
  });
}
