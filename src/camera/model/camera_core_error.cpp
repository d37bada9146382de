#include "camera/model/camera_core_error.h"

QString CameraCoreError::description() const {
  switch (m_kind) {
    case Kind::recordingStartFailed:
      return QStringLiteral("Recording start failed: ") + m_detail;
    case Kind::recordingStopFailed:
      return QStringLiteral("Recording stop failed: ") + m_detail;
    case Kind::sessionRuntimeError:
      return QStringLiteral("Capture session runtime error: ") + m_detail;
    case Kind::noCameraDevice:
      return QStringLiteral("Selected camera is unavailable. Connect a camera or choose one in the camera settings.");
    case Kind::notConfigured:
      return QStringLiteral("No camera available. Connect a camera or choose one in the camera settings.");
    case Kind::alreadyRecording:
      return QStringLiteral("Recording already in progress.");
    case Kind::notRecording:
      return QStringLiteral("No active recording to stop.");
    case Kind::finalizeTimeout:
      return QStringLiteral("Recording finalize timed out.");
  }
  return {};
}

bool CameraCoreError::operator==(const CameraCoreError& other) const {
  if (m_kind != other.m_kind) return false;
  const bool carriesText = m_kind == Kind::recordingStartFailed || m_kind == Kind::recordingStopFailed ||
                           m_kind == Kind::sessionRuntimeError;
  return !carriesText || m_detail == other.m_detail;
}
