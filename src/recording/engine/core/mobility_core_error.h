#pragma once

#include "platform/media/platform_error.h"

#include <QString>
#include <optional>

// The one error type of the recording engines; description() is the text logged and shown.
class MobilityCoreError {
 public:
  enum class Kind {
    writerInitializationFailed,
    streamStartFailed,
    diskSpaceInsufficient,
    verificationFailed,
    unknown,
    micPermissionDenied,
    screenPermissionMissing,
    cameraPermissionDenied,
    micDeviceUnavailable,
    deviceNotFound,
    deviceConfigurationFailed,
    outputConfigurationFailed,
    outputDirectoryInaccessible,
    exclusiveLockUnavailable,
    engineProbeFailed,
    windowNotFound,
    regionInvalid,
    windowClosedDuringRecording,
    displayNotFound,
    activeDisplayRequiresMultipleDisplays,
    recordingCutShort,
    cancelledByUser,  // in the desktop's own dialog: nothing to tell
  };

  static MobilityCoreError writerInitializationFailed(std::optional<PlatformError> underlying = std::nullopt);
  static MobilityCoreError streamStartFailed(std::optional<PlatformError> underlying = std::nullopt);
  static MobilityCoreError diskSpaceInsufficient(qint64 requiredBytes, qint64 availableBytes);
  static MobilityCoreError verificationFailed(const QString& reason);
  static MobilityCoreError unknown(const PlatformError& underlying);
  // The file holds the recording only up to a failure (the reason in a user's words, "the disk
  // is full"); it plays, but the rest is missing.
  static MobilityCoreError recordingCutShort(const QString& reason);
  // The cases without a payload.
  static MobilityCoreError make(Kind kind);

  // The error the engines raise themselves: domain "MobilityCore", code -1, the message as text.
  static PlatformError engineError(const QString& message);

  Kind kind() const { return m_kind; }
  const std::optional<PlatformError>& underlying() const { return m_underlying; }
  qint64 requiredBytes() const { return m_requiredBytes; }
  qint64 availableBytes() const { return m_availableBytes; }
  QString reason() const { return m_reason; }
  QString description() const;

  bool operator==(const MobilityCoreError&) const = default;

 private:
  explicit MobilityCoreError(Kind kind) : m_kind(kind) {}
  Kind m_kind;
  std::optional<PlatformError> m_underlying;
  qint64 m_requiredBytes = 0;
  qint64 m_availableBytes = 0;
  QString m_reason;
};
