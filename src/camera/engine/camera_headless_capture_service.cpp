#include "camera/engine/camera_headless_capture_service.h"

#include "platform/foundation/log.h"
#include "recording/engine/core/mobility_core_options.h"

#include <QMutexLocker>

CameraHeadlessCaptureService& CameraHeadlessCaptureService::shared() {
  static CameraHeadlessCaptureService service;
  return service;
}

bool CameraHeadlessCaptureService::isDeliveringFrames() const {
  QMutexLocker locker(&m_mutex);
  return false;
}

std::optional<PixelBuffer> CameraHeadlessCaptureService::latestFrame() const {
  QMutexLocker locker(&m_mutex);
  return std::nullopt;
}

void CameraHeadlessCaptureService::stop() {
  QMutexLocker locker(&m_mutex);
  if (!m_running) {
    qlog(QStringLiteral("⚡️ CameraHeadless: Already stopped (fast-path)"));
    return;
  }
  m_running = false;
}

void setupHeadlessCamera(const MobilityCoreOptions& options, const QString& logPrefix) {
  qlog(QStringLiteral("📹 %1: setupHeadlessCamera (allowHeadlessCameraInjection=%2)")
           .arg(logPrefix, options.allowHeadlessCameraInjection ? QStringLiteral("true") : QStringLiteral("false")));
  if (!options.allowHeadlessCameraInjection) {
    qlog(QStringLiteral("📹 %1: Skipping headless camera (injection disabled)").arg(logPrefix));
    return;
  }
  qlog(QStringLiteral("⚠️ %1: Failed to setup headless camera: camera injection is not part of this build").arg(logPrefix));
}
