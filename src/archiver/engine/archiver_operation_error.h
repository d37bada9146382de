#pragma once

#include "archiver/engine/archiver_engine_error.h"
#include "archiver/engine/archiver_runner_result.h"
#include "archiver/engine/seven_zip_archive_reader.h"
#include "archiver/engine/tar_archive_extractor.h"
#include "archiver/engine/zip_archive_extractor.h"

#include <optional>
#include <utility>
#include <variant>

// Why a coordinator operation failed: the engine's own error, or a runner's error passed on as
// the runner raised it (so its text and password cases reach the archiver window unchanged).
class ArchiverOperationError {
 public:
  using Value = std::variant<ArchiverEngineError, SevenZipArchiveReaderError, ZipArchiveExtractorError,
                             TarArchiveExtractorError, ArchiverSystemError>;

  ArchiverOperationError(Value value) : m_value(std::move(value)) {}  // NOLINT: every error converts
  ArchiverOperationError(ArchiverEngineError error) : m_value(std::move(error)) {}  // NOLINT
  ArchiverOperationError(SevenZipArchiveReaderError error) : m_value(std::move(error)) {}  // NOLINT
  ArchiverOperationError(ZipArchiveExtractorError error) : m_value(std::move(error)) {}  // NOLINT
  ArchiverOperationError(TarArchiveExtractorError error) : m_value(std::move(error)) {}  // NOLINT
  ArchiverOperationError(ArchiverSystemError error) : m_value(std::move(error)) {}  // NOLINT

  // A runner's failure as the runner gave it; null for success.
  template <class Error>
  static std::optional<ArchiverOperationError> from(const ArchiverStatus<Error>& status) {
    if (const Error* own = status.error()) return ArchiverOperationError(*own);
    if (const ArchiverSystemError* system = status.systemError()) return ArchiverOperationError(*system);
    return std::nullopt;
  }

  const Value& value() const { return m_value; }
  template <class T>
  const T* as() const { return std::get_if<T>(&m_value); }

  QString errorDescription() const;
  bool isCancelled() const;
  // Either runner's "needs a password" and "wrong password" cases (and the engine's own).
  bool isPasswordRequired() const;
  bool isWrongPassword() const;

  bool operator==(const ArchiverOperationError&) const = default;

 private:
  Value m_value;
};

// What an operation gives: its value or its failure.
template <class T>
class ArchiverOutcome {
 public:
  ArchiverOutcome(T value) : m_value(std::move(value)) {}  // NOLINT
  ArchiverOutcome(ArchiverOperationError error) : m_error(std::move(error)) {}  // NOLINT
  ArchiverOutcome(ArchiverEngineError error) : m_error(ArchiverOperationError(std::move(error))) {}  // NOLINT

  bool ok() const { return m_value.has_value(); }
  const T& value() const { return *m_value; }
  const std::optional<ArchiverOperationError>& error() const { return m_error; }
  QString errorDescription() const { return m_error ? m_error->errorDescription() : QString(); }

 private:
  std::optional<T> m_value;
  std::optional<ArchiverOperationError> m_error;
};
