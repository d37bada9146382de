#include "camera/controller/camera_core_engine_recorder.h"

#include "camera/engine/camera_core.h"
#include "camera/model/camera_core_configuration.h"
#include "camera/writer/camera_core_file_namer.h"
#include "platform/foundation/log.h"
#include "platform/foundation/standard_folders.h"
#include "settings/store/app_settings.h"

#include <QDir>
#include <QMutex>

namespace {

QMutex cameraCoreRecorderEnvironmentMutex;
CameraCoreEngineRecorder::Environment& cameraCoreRecorderEnvironment() {
  static CameraCoreEngineRecorder::Environment environment;
  return environment;
}

CameraCoreRecordingResult recorderResult(const CameraCoreRecordingOutcome& outcome) {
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
      m_environment(environment ? *environment : installedEnvironment()) {
  if (!m_environment.outputFolder) m_environment.outputFolder = [] { return StandardFolders::movies(); };
  // A movie that finished with nobody waiting is still a saved recording.
  auto addToHistory = m_environment.addToHistory;
  m_core->onUnattendedRecordingSaved = [addToHistory](const QUrl& url) {
    if (addToHistory) addToHistory(url);
  };
}

CameraCoreEngineRecorder::~CameraCoreEngineRecorder() = default;

void CameraCoreEngineRecorder::setCallbacks(CameraCoreRecorderCallbacks callbacks) {
  auto shared = std::make_shared<CameraCoreRecorderCallbacks>(std::move(callbacks));
  m_core->onStateChange = [shared](const CameraCore::State& state) {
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
}

void CameraCoreEngineRecorder::applyConfigurationAndStartSession() {
  const CameraCoreConfiguration configuration = CameraCoreConfiguration::fromSettings(AppSettings::shared());
  m_lastStartFailure = m_core->configure(configuration.audioEnabled, configuration.quality.resolution,
                                         configuration.quality.frameRate, configuration.cameraDeviceID,
                                         configuration.secondaryCameraDeviceID, std::nullopt,
                                         configuration.quality.codec, configuration.encodingTier);
  if (m_lastStartFailure) {
    qlog(QStringLiteral("⚠️ CameraCore: configuration failed: ") + m_lastStartFailure->description());
  } else {
    m_core->setFilter(configuration.filterID);
    m_core->setMirror(configuration.mirrored);
  }
  if (auto failure = m_core->startSession()) {
    m_lastStartFailure = failure;
    qlog(QStringLiteral("⚠️ CameraCore: session start failed: ") + failure->description());
  }
}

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
  m_core->stopRecording(
      [addToHistory, completion = std::move(completion)](const CameraCoreRecordingOutcome& outcome) {
        // Recorded before anyone hears of it, also when the controller is gone by now.
        if (outcome.succeeded() && addToHistory) addToHistory(*outcome.file);
        completion(recorderResult(outcome));
      },
      finalizeTimeoutSeconds);
}
