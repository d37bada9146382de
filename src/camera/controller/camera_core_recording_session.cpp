#include "camera/controller/camera_core_recording_session.h"

#include "camera/controller/camera_core_engine_recorder.h"
#include "platform/foundation/log.h"

CameraCoreRecordingSession::CameraCoreRecordingSession(std::shared_ptr<CameraCoreEngineRecorder> recorder)
    : m_recorder(recorder ? std::move(recorder) : std::make_shared<CameraCoreEngineRecorder>()),
      m_controller(std::make_unique<CameraCoreController>(m_recorder)) {
  QObject::connect(m_controller.get(), &CameraCoreController::stateChanged, m_controller.get(), [this] {
    const auto kind = m_controller->state().kind;
    if (kind == CameraCoreController::StateCase::recording || kind == CameraCoreController::StateCase::finalizing) {
      m_hadRecording = true;
    } else if (kind == CameraCoreController::StateCase::idle && m_hadRecording) {
      // Nothing shows the camera: it goes off with the recording.
      m_hadRecording = false;
      m_recorder->stopSession();
    }
  });
}

CameraCoreRecordingSession::~CameraCoreRecordingSession() = default;

void CameraCoreRecordingSession::present() {
  qlog(QStringLiteral("🎬 CameraCore: recording without a camera window"));
}
