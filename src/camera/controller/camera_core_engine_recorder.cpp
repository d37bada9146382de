#include "camera/controller/camera_core_engine_recorder.h"

#include "camera/controller/camera_core_overlay_document_controller.h"
#include "camera/devices/camera_core_device_catalog.h"
#include "camera/engine/camera_core.h"
#include "camera/model/camera_core_configuration.h"
#include "camera/model/camera_status_text.h"
#include "camera/writer/camera_core_file_namer.h"
#include "platform/foundation/log.h"
#include "platform/media/camera_device_registry.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/standard_folders.h"
#include "settings/store/app_settings.h"

#include <QDir>
#include <QMutex>
#include <algorithm>

namespace {

QMutex cameraCoreRecorderEnvironmentMutex;
CameraCoreEngineRecorder::Environment& cameraCoreRecorderEnvironment() {
  static CameraCoreEngineRecorder::Environment environment;
  return environment;
}

CameraCoreRecordingResult recorderResult(const CameraCoreRecordingOutcome& outcome) {
  if (outcome.succeeded() && !outcome.cutShortReason.isEmpty())
    return CameraCoreRecordingResult::cutShort(*outcome.file, outcome.cutShortReason);
  if (outcome.succeeded()) return CameraCoreRecordingResult::success(*outcome.file);
  return CameraCoreRecordingResult::failure(outcome.errorDescription());
}

}  // namespace

void CameraCoreEngineRecorder::installEnvironment(Environment environment) {
  CameraCore::installAudioProcessor(environment.processMicrophone);
  QMutexLocker lock(&cameraCoreRecorderEnvironmentMutex);
  cameraCoreRecorderEnvironment() = std::move(environment);
}

CameraCoreEngineRecorder::Environment CameraCoreEngineRecorder::installedEnvironment() {
  QMutexLocker lock(&cameraCoreRecorderEnvironmentMutex);
  return cameraCoreRecorderEnvironment();
}

CameraCoreEngineRecorder::CameraCoreEngineRecorder(std::unique_ptr<CameraCore> core, std::optional<Environment> environment)
    : m_core(core ? std::move(core) : std::make_unique<CameraCore>()),
      m_overlayDocuments(std::make_unique<CameraCoreOverlayDocumentController>(*m_core, AppSettings::shared())),
      m_environment(environment ? *environment : installedEnvironment()) {
  if (!m_environment.outputFolder) m_environment.outputFolder = [] { return StandardFolders::movies(); };
  if (m_environment.microphones) m_microphones = m_environment.microphones();
  m_devices = std::make_unique<CameraCoreDeviceCatalog>(m_core->cameras(), m_microphones);
  QObject::connect(m_devices.get(), &CameraCoreDeviceCatalog::devicesChanged, m_devices.get(),
                   [this] { deviceAvailabilityChanged(); });
  // The engine's own word on its devices (a camera it used is gone) comes from its queue.
  std::weak_ptr<bool> alive = m_alive;
  m_core->onDeviceAvailabilityChange = [this, alive] {
    Scheduler::main().async([this, alive] {
      if (alive.lock()) m_devices->refresh();
    });
  };
  // A movie that finished with nobody waiting is still a saved recording.
  auto addToHistory = m_environment.addToHistory;
  m_core->onUnattendedRecordingSaved = [addToHistory](const QUrl& url) {
    if (addToHistory) addToHistory(url);
  };
}

CameraCoreEngineRecorder::~CameraCoreEngineRecorder() = default;

void CameraCoreEngineRecorder::deviceAvailabilityChanged() {
  refreshCaptureStatus();
  refreshMicrophoneSelection();
}

void CameraCoreEngineRecorder::refreshMicrophoneSelection() {
  if (!m_microphones) return;  // nothing to check the choice against
  AppSettings& settings = AppSettings::shared();
  const auto stored = settings.cameraCoreMicrophoneID();
  if (stored && !m_devices->audioDeviceIDs().contains(*stored)) settings.setCameraCoreMicrophoneID(std::nullopt);
}

void CameraCoreEngineRecorder::selectSecondaryCamera(const std::optional<QString>& uniqueID) {
  AppSettings& settings = AppSettings::shared();
  if (uniqueID && uniqueID == settings.cameraCoreCameraID()) return;
  settings.setCameraCoreSecondaryCameraID(uniqueID);
  // Nobody films now: the choice waits for the next window or recording, which configures the
  // engine from the settings first. Starting here would switch the camera on with no one to see it.
  if (isSessionInUse()) applyConfigurationAndStartSession();
}

void CameraCoreEngineRecorder::setCallbacks(CameraCoreRecorderCallbacks callbacks) {
  auto shared = std::make_shared<CameraCoreRecorderCallbacks>(std::move(callbacks));
  m_callbacks = shared;
  if (shared->filterChanged) shared->filterChanged(AppSettings::shared().cameraCoreFilterIDCase());
  m_core->onFilterChange = [shared](CameraCoreFilterID filter) {
    if (shared->filterChanged) shared->filterChanged(filter);
  };
  std::weak_ptr<bool> alive = m_alive;
  m_core->onStateChange = [this, alive, shared](const CameraCore::State& state) {
    // A camera that another program holds makes the engine interrupted until it is free again:
    // what the window shows follows (on the main thread: the snapshot waits for the engine's queue).
    // On the engine's queue: its reports come in order.
    const bool recording = state.kind == CameraCore::State::Case::recording ||
                           state.kind == CameraCore::State::Case::finalizing;
    const bool recordingEnded = m_engineWasRecording && !recording;
    m_engineWasRecording = recording;
    const bool interrupted = state.kind == CameraCore::State::Case::interrupted;
    const bool interruptionEnded = m_engineWasInterrupted && state.kind == CameraCore::State::Case::idle;
    m_engineWasInterrupted = interrupted;
    Scheduler::main().async([this, alive, recordingEnded, interruptionEnded] {
      if (!alive.lock()) return;
      refreshCaptureStatus();
      if (recordingEnded) followCameraUseAfterRecording();
      // The engine skipped configurations while interrupted (Camera 2's window shown meanwhile):
      // they take effect now, so that a window on screen is not left without its camera.
      else if (interruptionEnded && isSessionInUse()) applyConfigurationAndStartSession();
    });
    if (!shared->stateChanged) return;
    const QUrl file = state.kind == CameraCore::State::Case::recording ? QUrl::fromLocalFile(state.fileURL) : QUrl();
    shared->stateChanged(CameraCoreRecorderCallbacks::StateCase(int(state.kind)), file, state.reason);
  };
  m_core->onPausedChange = [shared](bool paused) {
    if (shared->pausedChanged) shared->pausedChanged(paused);
  };
  m_core->onLog = [shared](const QString& line) {
    if (shared->logLine) shared->logLine(line);
  };
  if (shared->recordingInterrupted)
    m_core->onRecordingInterrupted = [shared](const QString& reason, const QString& description) {
      shared->recordingInterrupted(reason, description);
    };
  else
    m_core->onRecordingInterrupted = nullptr;
}

void CameraCoreEngineRecorder::setCameraShown(CameraCoreCameraSlot slot, bool shown) {
  bool& current = m_cameraShown[slot == CameraCoreCameraSlot::primary ? 0 : 1];
  if (current == shown) return;
  current = shown;
  if (slot == CameraCoreCameraSlot::primary) {
    // Shown again: whoever shows the window starts the session (it knows what to announce).
    if (!shown) m_core->stopSession();  // a recording keeps it until its end
    return;
  }
  // Camera 2 joins or leaves the running session; with nothing running the choice waits.
  if (isSessionInUse()) applyConfigurationAndStartSession();
}

void CameraCoreEngineRecorder::followCameraUseAfterRecording() {
  if (!m_cameraShown[0]) {
    m_core->stopSession();
    return;
  }
  // Choices made while the recording ran (another camera, Camera 2's window closed) take effect.
  if (isSessionInUse()) applyConfigurationAndStartSession();
}

void CameraCoreEngineRecorder::applyConfigurationAndStartSession() {
  configureFromSettings();
  startSession();
  refreshPreviewBindings();
}

bool CameraCoreEngineRecorder::configureFromSettings() {
  AppSettings& settings = AppSettings::shared();
  CameraCoreConfiguration configuration = CameraCoreConfiguration::fromSettings(settings);
  // Camera 2 is filmed only while its window shows it.
  if (!m_cameraShown[1]) configuration.secondaryCameraDeviceID.reset();
  // Camera 1's camera went away, or the one chosen is not connected: it is waited for (the window
  // says it is disconnected) rather than replaced by the first one connected.
  const auto stored = settings.cameraCoreCameraID();
  if (const auto lost = m_core->lostCameraID(); lost && (!stored || stored->isEmpty() || *stored == *lost)) {
    configuration.cameraDeviceID = lost;
  } else if (stored && !stored->isEmpty() && !m_core->cameras().device(*stored)) {
    m_core->waitForCamera(*stored);
    configuration.cameraDeviceID = stored;
  }
  m_lastStartFailure = m_core->configure(configuration.audioEnabled, configuration.quality.resolution,
                                         configuration.quality.frameRate, configuration.cameraDeviceID,
                                         configuration.secondaryCameraDeviceID, std::nullopt,
                                         configuration.quality.codec, configuration.encodingTier);
  if (m_lastStartFailure) {
    qlog(QStringLiteral("⚠️ CameraCore: configuration failed: ") + m_lastStartFailure->description());
    presentStartError(*m_lastStartFailure);
    return false;
  }
  m_core->setFilter(configuration.filterID);
  m_core->setMirror(configuration.mirrored);
  syncVideoLoupe();
  m_lastErrorWasNotConfigured = false;
  m_lastErrorText.reset();
  refreshCaptureStatus();
  // The stored documents come back (or go) after every configuration, once this one has settled.
  std::weak_ptr<bool> alive = m_alive;
  CameraCoreOverlayDocumentController* documents = m_overlayDocuments.get();
  Scheduler::main().async([alive, documents] {
    if (alive.lock()) documents->applyStoredDocuments();
  });
  return true;
}

void CameraCoreEngineRecorder::startSession() {
  // Whoever asks (a window's late start, a setting changed under a minimised window), a camera
  // nobody sees stays off; a recording starts what it films itself.
  if (!m_cameraShown[0]) {
    qlog(QStringLiteral("🎥 CameraCore: Camera 1 is not on screen; the session stays off"));
    return;
  }
  if (auto failure = m_core->startSession()) {
    m_lastStartFailure = failure;
    qlog(QStringLiteral("⚠️ CameraCore: session start failed: ") + failure->description());
    presentStartError(*failure);
    return;
  }
  m_lastErrorWasNotConfigured = false;
  refreshCaptureStatus();
}

bool CameraCoreEngineRecorder::isPrimarySessionRunning() { return m_core->isPrimarySessionRunning(); }

bool CameraCoreEngineRecorder::isSessionInUse() { return m_core->isSessionWanted(); }

void CameraCoreEngineRecorder::refreshPreviewBindings() { m_core->refreshPreviewPresenters(); }

void CameraCoreEngineRecorder::setCaptureStatus(const CameraCoreCaptureStatusSnapshot& snapshot) {
  if (snapshot == m_captureStatus) return;
  m_captureStatus = snapshot;
  if (m_callbacks && m_callbacks->captureStatusChanged) m_callbacks->captureStatusChanged();
}

void CameraCoreEngineRecorder::refreshCaptureStatus() {
  setCaptureStatus(m_core->captureStatusSnapshot());
  if (const auto availability = m_captureStatus.primaryStatusText()) return setStatusMessage(availability);
  setStatusMessage(m_lastErrorWasNotConfigured ? std::nullopt : cameraStatusText(m_lastErrorText));
}

void CameraCoreEngineRecorder::presentStartError(const CameraCoreFailure& failure) {
  const QString description = failure.description();
  m_lastErrorText = description;
  m_lastErrorWasNotConfigured = failure.is(CameraCoreError::Kind::notConfigured) ||
                                description.contains(QStringLiteral("not configured"), Qt::CaseInsensitive);
  setCaptureStatus(m_core->captureStatusSnapshot());
  const auto availability = m_captureStatus.primaryStatusText();
  if (m_lastErrorWasNotConfigured) return setStatusMessage(availability);
  const auto text = cameraStatusText(description);
  setStatusMessage(text ? text : availability);
}

void CameraCoreEngineRecorder::setStatusMessage(std::optional<QString> message) {
  m_statusMessage = std::move(message);
  if (m_callbacks && m_callbacks->statusChanged) m_callbacks->statusChanged(m_statusMessage);
}

void CameraCoreEngineRecorder::requestPermissions(std::function<void(bool)> completion) {
  CameraCore::requestPermissions([this, alive = std::weak_ptr<bool>(m_alive), completion = std::move(completion)](bool granted) {
    if (!alive.expired()) {
      refreshCaptureStatus();
      if (!granted) {
        m_lastErrorText = QStringLiteral("Camera/mic permissions denied.");
        setStatusMessage(m_captureStatus.primaryStatusText());
      }
    }
    completion(granted);
  });
}

void CameraCoreEngineRecorder::selectFilter(CameraCoreFilterID filter) {
  AppSettings::shared().setCameraCoreFilterID(filter);
  m_core->setFilter(filter);
}

void CameraCoreEngineRecorder::syncVideoLoupe() { m_overlayDocuments->syncVideoLoupe(); }

void CameraCoreEngineRecorder::stopSession() { m_core->stopSession(); }

void CameraCoreEngineRecorder::startRecording(const QString& fileNamePrefix, Completion completion) {
  const QString folder = m_environment.outputFolder();
  QDir().mkpath(folder);  // a folder that cannot be made fails the start with its reason
  const QUrl url = CameraCoreFileNamer::makeURL(folder, fileNamePrefix);
  m_core->startRecording(url, [completion = std::move(completion)](const CameraCoreRecordingOutcome& outcome) {
    completion(recorderResult(outcome));
  });
}

void CameraCoreEngineRecorder::pauseRecording() { m_core->pauseRecording(); }
void CameraCoreEngineRecorder::resumeRecording() { m_core->resumeRecording(); }

void CameraCoreEngineRecorder::stopRecording(Completion completion) { stopRecording(15.0, std::move(completion)); }

void CameraCoreEngineRecorder::stopRecording(double finalizeTimeoutSeconds, Completion completion) {
  auto addToHistory = m_environment.addToHistory;
  auto addIncompleteToHistory = m_environment.addIncompleteToHistory;
  m_core->stopRecording(
      [addToHistory, addIncompleteToHistory, completion = std::move(completion)](const CameraCoreRecordingOutcome& outcome) {
        // Recorded before anyone hears of it, also when the controller is gone by now.
        if (outcome.succeeded() && !outcome.cutShortReason.isEmpty() && addIncompleteToHistory)
          addIncompleteToHistory(*outcome.file);
        else if (outcome.succeeded() && addToHistory)
          addToHistory(*outcome.file);
        completion(recorderResult(outcome));
      },
      finalizeTimeoutSeconds);
}
