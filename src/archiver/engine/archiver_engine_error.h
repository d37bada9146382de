#pragma once

#include <QString>

// Why an archive operation failed, with the text the user reads.
class ArchiverEngineError {
 public:
  enum class Kind { binaryMissing, operationFailed, emptyItems, requiresPassword, wrongPassword, cancelled };

  // `toolName` is "7-Zip", "7-Zip (required for AES-256 ZIP encryption)", "tar", "zip" or "unzip".
  static ArchiverEngineError binaryMissing(const QString& toolName);
  // The engine's own failures use exit code -1; the runners pass the tool's status and its
  // trimmed error output.
  static ArchiverEngineError operationFailed(qint32 exitCode, const QString& message);
  static ArchiverEngineError emptyItems() { return ArchiverEngineError(Kind::emptyItems); }
  static ArchiverEngineError requiresPassword() { return ArchiverEngineError(Kind::requiresPassword); }
  static ArchiverEngineError wrongPassword() { return ArchiverEngineError(Kind::wrongPassword); }
  static ArchiverEngineError cancelled() { return ArchiverEngineError(Kind::cancelled); }

  Kind kind() const { return m_kind; }
  QString toolName() const { return m_kind == Kind::binaryMissing ? m_text : QString(); }
  qint32 exitCode() const { return m_exitCode; }
  QString message() const { return m_kind == Kind::operationFailed ? m_text : QString(); }

  QString errorDescription() const;

  bool operator==(const ArchiverEngineError&) const = default;

 private:
  explicit ArchiverEngineError(Kind kind) : m_kind(kind) {}

  Kind m_kind;
  QString m_text;  // the tool name or the message
  qint32 m_exitCode = 0;
};
