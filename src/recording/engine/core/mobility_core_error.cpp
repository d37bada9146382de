#include "recording/engine/core/mobility_core_error.h"

#include <algorithm>

namespace {
QString underlyingTextOrUnknown(const std::optional<PlatformError>& e) {
  return e ? e->localizedDescription : QStringLiteral("unknown");
}
}  // namespace

MobilityCoreError MobilityCoreError::writerInitializationFailed(std::optional<PlatformError> underlying) {
  MobilityCoreError e(Kind::writerInitializationFailed);
  e.m_underlying = std::move(underlying);
  return e;
}

MobilityCoreError MobilityCoreError::streamStartFailed(std::optional<PlatformError> underlying) {
  MobilityCoreError e(Kind::streamStartFailed);
  e.m_underlying = std::move(underlying);
  return e;
}

MobilityCoreError MobilityCoreError::diskSpaceInsufficient(qint64 requiredBytes, qint64 availableBytes) {
  MobilityCoreError e(Kind::diskSpaceInsufficient);
  e.m_requiredBytes = requiredBytes;
  e.m_availableBytes = availableBytes;
  return e;
}

MobilityCoreError MobilityCoreError::verificationFailed(const QString& reason) {
  MobilityCoreError e(Kind::verificationFailed);
  e.m_reason = reason;
  return e;
}

MobilityCoreError MobilityCoreError::unknown(const PlatformError& underlying) {
  MobilityCoreError e(Kind::unknown);
  e.m_underlying = underlying;
  return e;
}

MobilityCoreError MobilityCoreError::recordingCutShort(const QString& reason) {
  MobilityCoreError e(Kind::recordingCutShort);
  e.m_reason = reason;
  return e;
}

MobilityCoreError MobilityCoreError::make(Kind kind) { return MobilityCoreError(kind); }

PlatformError MobilityCoreError::engineError(const QString& message) {
  return PlatformError{QStringLiteral("MobilityCore"), -1, message};
}

namespace {

// A size as a person reads it: "500 KiB", "512 MiB", "1.5 GiB" (one decimal below ten), with
// `extraDecimals` more where two sizes must not read alike. A size that rounds to 1024 of a unit is
// said in the next one.
QString spaceText(qint64 bytes, int extraDecimals = 0) {
  static const char* const units[] = {"KiB", "MiB", "GiB", "TiB"};
  if (bytes < 1024) return QString::number(std::max<qint64>(bytes, 0)) + QStringLiteral(" bytes");
  double value = double(bytes) / 1024.0;
  int unit = 0;
  while (value >= 1023.5 && unit < 3) {
    value /= 1024.0;
    ++unit;
  }
  QString number = QString::number(value, 'f', (value < 10.0 ? 1 : 0) + extraDecimals);
  if (extraDecimals == 0 && number.endsWith(QLatin1String(".0"))) number.chop(2);
  return number + QLatin1Char(' ') + QLatin1String(units[unit]);
}

// "need 734 MiB, have 734 MiB" would read as if there were room: as many digits as tell them apart.
QString neededAndAvailableText(qint64 required, qint64 available) {
  QString need = spaceText(required);
  QString have = spaceText(available);
  for (int extra = 1; need == have && extra <= 3; ++extra) {
    need = spaceText(required, extra);
    have = spaceText(available, extra);
  }
  if (need == have) {
    need = QString::number(required) + QStringLiteral(" bytes");
    have = QString::number(available) + QStringLiteral(" bytes");
  }
  return QStringLiteral("need %1, have %2").arg(need, have);
}

}  // namespace

QString MobilityCoreError::description() const {
  switch (m_kind) {
    case Kind::writerInitializationFailed:
      return QStringLiteral("Failed to initialize writer (") + underlyingTextOrUnknown(m_underlying) + QStringLiteral(").");
    case Kind::streamStartFailed:
      return QStringLiteral("Failed to start screen stream (") + underlyingTextOrUnknown(m_underlying) + QStringLiteral(").");
    case Kind::diskSpaceInsufficient:
      return QStringLiteral("Not enough disk space (%1).").arg(neededAndAvailableText(m_requiredBytes, m_availableBytes));
    case Kind::verificationFailed: return QStringLiteral("Recording verification failed: ") + m_reason;
    case Kind::unknown: return QStringLiteral("Unknown error: ") + underlyingTextOrUnknown(m_underlying);
    case Kind::micPermissionDenied: return QStringLiteral("Microphone permission denied.");
    case Kind::screenPermissionMissing: return QStringLiteral("Screen Recording permission is missing.");
    case Kind::cameraPermissionDenied: return QStringLiteral("Camera permission denied.");
    case Kind::micDeviceUnavailable: return QStringLiteral("No microphone device is available.");
    case Kind::deviceNotFound: return QStringLiteral("Camera device not found.");
    case Kind::deviceConfigurationFailed: return QStringLiteral("Failed to configure camera device.");
    case Kind::outputConfigurationFailed: return QStringLiteral("Failed to configure camera output.");
    case Kind::outputDirectoryInaccessible: return QStringLiteral("Output directory not writeable.");
    case Kind::exclusiveLockUnavailable: return QStringLiteral("Another capture engine is active. Please stop it first.");
    case Kind::engineProbeFailed: return QStringLiteral("Capture engine started but delivered no frames during probe window.");
    case Kind::windowNotFound: return QStringLiteral("Window not found or no longer available.");
    case Kind::regionInvalid: return QStringLiteral("Invalid region selection (too small or invalid coordinates).");
    case Kind::windowClosedDuringRecording: return QStringLiteral("Window was closed during recording.");
    case Kind::displayNotFound: return QStringLiteral("Display not found for the specified region.");
    case Kind::activeDisplayRequiresMultipleDisplays: return QStringLiteral("Active Display requires at least two displays.");
    case Kind::recordingCutShort: return QStringLiteral("Recording stopped: ") + m_reason;
    case Kind::cancelledByUser: return QStringLiteral("The screen recording was cancelled.");
  }
  return {};
}
