#pragma once

#include "platform/media/platform_error.h"

#include <QString>
#include <optional>

// The camera engine's and controller's failures, each with the text the user sees.
class CameraCoreError {
 public:
  enum class Kind {
    recordingStartFailed,  // detail
    recordingStopFailed,   // detail
    sessionRuntimeError,   // detail
    noCameraDevice,
    notConfigured,
    alreadyRecording,
    notRecording,
    finalizeTimeout,
  };

  static CameraCoreError recordingStartFailed(const QString& detail) { return {Kind::recordingStartFailed, detail}; }
  static CameraCoreError recordingStopFailed(const QString& detail) { return {Kind::recordingStopFailed, detail}; }
  static CameraCoreError sessionRuntimeError(const QString& detail) { return {Kind::sessionRuntimeError, detail}; }
  static CameraCoreError noCameraDevice() { return {Kind::noCameraDevice, {}}; }
  static CameraCoreError notConfigured() { return {Kind::notConfigured, {}}; }
  static CameraCoreError alreadyRecording() { return {Kind::alreadyRecording, {}}; }
  static CameraCoreError notRecording() { return {Kind::notRecording, {}}; }
  static CameraCoreError finalizeTimeout() { return {Kind::finalizeTimeout, {}}; }

  Kind kind() const { return m_kind; }
  QString detail() const { return m_detail; }
  QString description() const;
  // Same case and, for the cases with a text, the same text.
  bool operator==(const CameraCoreError& other) const;

 private:
  CameraCoreError(Kind kind, QString detail) : m_kind(kind), m_detail(std::move(detail)) {}
  Kind m_kind;
  QString m_detail;
};

// What an engine operation throws: one of its own errors, or the platform's (a camera that is
// busy, gone or refused).
struct CameraCoreFailure {
  std::optional<CameraCoreError> error;
  PlatformError platform;

  static CameraCoreFailure of(const CameraCoreError& e) { return CameraCoreFailure{e, {}}; }
  static CameraCoreFailure of(const PlatformError& e) { return CameraCoreFailure{std::nullopt, e}; }
  QString description() const { return error ? error->description() : platform.localizedDescription; }
  bool is(CameraCoreError::Kind kind) const { return error && error->kind() == kind; }
};

// None on success.
using CameraCoreOutcome = std::optional<CameraCoreFailure>;
