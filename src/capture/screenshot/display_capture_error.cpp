#include "capture/screenshot/display_capture_error.h"

DisplayCaptureError DisplayCaptureError::imageEncodeFailed(const QString& message) {
  DisplayCaptureError error(Kind::imageEncodeFailed);
  error.m_message = message;
  return error;
}

DisplayCaptureError DisplayCaptureError::multipleCaptureFailed(const QStringList& errorDescriptions) {
  DisplayCaptureError error(Kind::multipleCaptureFailed);
  error.m_errors = errorDescriptions;
  return error;
}

DisplayCaptureError DisplayCaptureError::alreadyCapturing() { return DisplayCaptureError(Kind::alreadyCapturing); }
DisplayCaptureError DisplayCaptureError::noDisplaysSelected() { return DisplayCaptureError(Kind::noDisplaysSelected); }
DisplayCaptureError DisplayCaptureError::saveFailed(int errorNumber) {
  DisplayCaptureError error(Kind::saveFailed);
  error.m_errorNumber = errorNumber;
  return error;
}

QString DisplayCaptureError::description() const {
  switch (m_kind) {
    case Kind::imageEncodeFailed: return m_message;
    case Kind::multipleCaptureFailed: {
      // Displays that failed for one reason (the desktop's one answer for all of them) say it once.
      QStringList reasons = m_errors;
      reasons.removeDuplicates();
      return QStringLiteral("Failed to capture multiple displays: ") + reasons.join(QStringLiteral(", "));
    }
    case Kind::alreadyCapturing: return QStringLiteral("A capture operation is already in progress");
    case Kind::noDisplaysSelected: return QStringLiteral("No displays selected for capture");
    case Kind::saveFailed: return QStringLiteral("Failed to save captured image");
  }
  return {};
}
