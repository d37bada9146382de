#pragma once

#include <QString>
#include <QUuid>
#include <optional>
#include <utility>
#include <variant>

// The one error type of the web-capture area. description() is the text shown to the user.
class WebCaptureError {
 public:
  enum class Kind {
    tabNotFound,
    invalidURL,
    captureAlreadyInProgress,
    navigationFailed,
    snapshotFailed,
    javascriptEvaluationFailed,
    documentNotReady,
    snapshotStitchFailed,
    pageStopped,
  };

  static WebCaptureError tabNotFound(const QUuid& tabID) { return WebCaptureError(Kind::tabNotFound, tabID); }
  // `text` is kept exactly as given (typed text is not trimmed).
  static WebCaptureError invalidURL(const QString& text);
  static WebCaptureError captureAlreadyInProgress(const QUuid& tabID) {
    return WebCaptureError(Kind::captureAlreadyInProgress, tabID);
  }
  static WebCaptureError navigationFailed(std::optional<QString> message = std::nullopt);
  static WebCaptureError snapshotFailed(std::optional<QString> message = std::nullopt);
  static WebCaptureError javascriptEvaluationFailed(std::optional<QString> message = std::nullopt);
  static WebCaptureError documentNotReady() { return WebCaptureError(Kind::documentNotReady); }
  static WebCaptureError snapshotStitchFailed() { return WebCaptureError(Kind::snapshotStitchFailed); }
  // The page's renderer process ended (crashed, was killed, ran out of memory): nothing it shows
  // can be captured until it is loaded again.
  static WebCaptureError pageStopped() { return WebCaptureError(Kind::pageStopped); }

  Kind kind() const { return m_kind; }
  QUuid tabID() const { return m_tabID; }
  // The payload of invalidURL.
  QString text() const { return m_text; }
  // The payload of the three message cases.
  const std::optional<QString>& message() const { return m_message; }
  QString description() const;

  bool operator==(const WebCaptureError&) const = default;

 private:
  explicit WebCaptureError(Kind kind, QUuid tabID = {}) : m_kind(kind), m_tabID(tabID) {}
  Kind m_kind;
  QUuid m_tabID;
  QString m_text;
  std::optional<QString> m_message;
};

// A value or the error that took its place.
template <class T>
class WebCaptureResult {
 public:
  WebCaptureResult(T value) : m_state(std::move(value)) {}
  WebCaptureResult(WebCaptureError error) : m_state(std::move(error)) {}

  bool ok() const { return std::holds_alternative<T>(m_state); }
  const T& value() const { return std::get<T>(m_state); }
  const WebCaptureError& error() const { return std::get<WebCaptureError>(m_state); }

 private:
  std::variant<T, WebCaptureError> m_state;
};
