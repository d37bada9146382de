#include "archiver/engine/archiver_engine_error.h"

ArchiverEngineError ArchiverEngineError::binaryMissing(const QString& toolName) {
  ArchiverEngineError error(Kind::binaryMissing);
  error.m_text = toolName;
  return error;
}

ArchiverEngineError ArchiverEngineError::operationFailed(qint32 exitCode, const QString& message) {
  ArchiverEngineError error(Kind::operationFailed);
  error.m_exitCode = exitCode;
  error.m_text = message;
  return error;
}

QString ArchiverEngineError::errorDescription() const {
  switch (m_kind) {
    case Kind::binaryMissing: return m_text + QStringLiteral(" was not found.");
    case Kind::operationFailed:
      // A message of only spaces is still the tool's own text and is shown as it is.
      if (!m_text.isEmpty()) return m_text;
      return QStringLiteral("Operation failed (exit code %1).").arg(m_exitCode);
    case Kind::emptyItems: return QStringLiteral("Add at least one file or folder to archive.");
    case Kind::requiresPassword: return QStringLiteral("This archive is encrypted. Enter the password to continue.");
    case Kind::wrongPassword: return QStringLiteral("Wrong password. Try again.");
    case Kind::cancelled: return QStringLiteral("Cancelled.");
  }
  return {};
}
