#include "camera_windows/camera_core_window_session.h"

#include "recording/camera_control/camera_core_controller.h"
#include "camera/controller/camera_core_engine_recorder.h"
#include "camera_windows/views/camera_core_window_controller.h"
#include "settings/store/app_settings.h"

CameraCoreWindowSession::CameraCoreWindowSession(CameraCoreWindowRole role,
                                                 std::shared_ptr<CameraCoreController> cameraCoreController,
                                                 std::shared_ptr<CameraCoreEngineRecorder> recorder,
                                                 AppSettings* settings, QObject* parent)
    : QObject(parent),
      m_role(role),
      m_settings(settings ? settings : &AppSettings::shared()),
      m_isWindowPinned(CameraCoreWindowRoles::isPinned(role, *m_settings)),
      m_recorder(std::move(recorder)),
      m_cameraCoreController(std::move(cameraCoreController)) {
  if (!m_recorder) m_recorder = std::make_shared<CameraCoreEngineRecorder>();
  if (!m_cameraCoreController) m_cameraCoreController = std::make_shared<CameraCoreController>(m_recorder);
}

CameraCoreWindowSession::~CameraCoreWindowSession() = default;

void CameraCoreWindowSession::setWindowPinned(bool pinned) {
  if (m_isWindowPinned == pinned) return;
  m_isWindowPinned = pinned;
  emit pinnedChanged(pinned);
}

void CameraCoreWindowSession::setController(CameraCoreWindowController* controller) { m_controller = controller; }
