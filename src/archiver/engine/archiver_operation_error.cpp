#include "archiver/engine/archiver_operation_error.h"

QString ArchiverOperationError::errorDescription() const {
  return std::visit([](const auto& error) { return error.errorDescription(); }, m_value);
}

bool ArchiverOperationError::isCancelled() const {
  if (const auto* engine = as<ArchiverEngineError>()) return engine->kind() == ArchiverEngineError::Kind::cancelled;
  if (const auto* seven = as<SevenZipArchiveReaderError>()) return seven->kind == SevenZipArchiveReaderError::Kind::cancelled;
  if (const auto* zip = as<ZipArchiveExtractorError>()) return zip->kind == ZipArchiveExtractorError::Kind::cancelled;
  if (const auto* tar = as<TarArchiveExtractorError>()) return tar->kind == TarArchiveExtractorError::Kind::cancelled;
  return false;
}

bool ArchiverOperationError::isPasswordRequired() const {
  if (const auto* engine = as<ArchiverEngineError>()) return engine->kind() == ArchiverEngineError::Kind::requiresPassword;
  if (const auto* seven = as<SevenZipArchiveReaderError>())
    return seven->kind == SevenZipArchiveReaderError::Kind::requiresPassword;
  if (const auto* zip = as<ZipArchiveExtractorError>()) return zip->kind == ZipArchiveExtractorError::Kind::requiresPassword;
  return false;
}

bool ArchiverOperationError::isWrongPassword() const {
  if (const auto* engine = as<ArchiverEngineError>()) return engine->kind() == ArchiverEngineError::Kind::wrongPassword;
  if (const auto* seven = as<SevenZipArchiveReaderError>())
    return seven->kind == SevenZipArchiveReaderError::Kind::wrongPassword;
  if (const auto* zip = as<ZipArchiveExtractorError>()) return zip->kind == ZipArchiveExtractorError::Kind::wrongPassword;
  return false;
}
