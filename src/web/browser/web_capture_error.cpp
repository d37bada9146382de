#include "web/browser/web_capture_error.h"

namespace {

QString withOptionalMessage(const QString& prefix, const std::optional<QString>& message) {
  if (!message || message->isEmpty()) return prefix + QLatin1Char('.');
  return prefix + QStringLiteral(": ") + *message;
}

}  // namespace

WebCaptureError WebCaptureError::invalidURL(const QString& text) {
  WebCaptureError error(Kind::invalidURL);
  error.m_text = text;
  return error;
}

WebCaptureError WebCaptureError::navigationFailed(std::optional<QString> message) {
  WebCaptureError error(Kind::navigationFailed);
  error.m_message = std::move(message);
  return error;
}

WebCaptureError WebCaptureError::snapshotFailed(std::optional<QString> message) {
  WebCaptureError error(Kind::snapshotFailed);
  error.m_message = std::move(message);
  return error;
}

WebCaptureError WebCaptureError::javascriptEvaluationFailed(std::optional<QString> message) {
  WebCaptureError error(Kind::javascriptEvaluationFailed);
  error.m_message = std::move(message);
  return error;
}

QString WebCaptureError::description() const {
  switch (m_kind) {
    case Kind::tabNotFound:
      return QStringLiteral("The web capture tab no longer exists.");
    case Kind::invalidURL:
      return QStringLiteral("\u201C") + m_text + QStringLiteral("\u201D is not a valid URL.");
    case Kind::captureAlreadyInProgress:
      return QStringLiteral("A capture is already in progress for this tab.");
    case Kind::navigationFailed:
      return withOptionalMessage(QStringLiteral("Navigation failed"), m_message);
    case Kind::snapshotFailed:
      return withOptionalMessage(QStringLiteral("Capture failed"), m_message);
    case Kind::javascriptEvaluationFailed:
      return withOptionalMessage(QStringLiteral("Could not read page dimensions"), m_message);
    case Kind::documentNotReady:
      return QStringLiteral("The page is not ready to capture yet. Wait for it to finish loading and try again.");
    case Kind::snapshotStitchFailed:
      return QStringLiteral("Capture failed while assembling the snapshot.");
    case Kind::pageStopped:
      return QStringLiteral("The page stopped working, so it could not be captured. Reload the page and try again.");
  }
  return {};
}
