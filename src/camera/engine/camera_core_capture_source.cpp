#include "camera/engine/camera_core_capture_source.h"

#include <cerrno>

CameraCoreCaptureSource::CameraCoreCaptureSource(CameraCoreCameraSlot slot) : m_slot(slot) {}

CameraCoreCaptureSource::~CameraCoreCaptureSource() {
  tearDown();
  *m_alive = false;
}

CameraCoreOutcome CameraCoreCaptureSource::configureCapture(std::shared_ptr<CameraDevice> device,
                                                           CameraCoreResolution preset, FrameHandler onFrame,
                                                           ErrorHandler onError, SerialQueue* queue,
                                                           const LogSink& log) {
  tearDown();
  if (!device) return CameraCoreFailure::of(CameraDeviceErrors::fromErrno(ENODEV, displayName(m_slot)));
  PlatformError error;
  if (!device->lockForConfiguration(&error)) return CameraCoreFailure::of(error);
  device->unlockForConfiguration();
  m_videoInput = std::move(device);
  m_preset = preset;
  m_onFrame = std::move(onFrame);
  m_onError = std::move(onError);
  m_queue = queue;
  ensureVideoConnection(log);
  m_isConfigured = true;
  log(QStringLiteral("Configured %1 capture graph (%2).").arg(displayName(m_slot), m_videoInput->localizedName()));
  return std::nullopt;
}

void CameraCoreCaptureSource::startRunning(const LogSink& log) {
  if (!m_isConfigured) return;
  ensureVideoConnection(log);
  if (isRunning()) return;
  if (m_token) {  // the stream ended on an error: leave it before joining again
    m_videoInput->removeConsumer(m_token);
    m_token = 0;
  }
  const CameraCoreCameraSlot slot = m_slot;
  std::weak_ptr<bool> alive = m_alive;
  auto handleFrame = [this, alive, slot](const VideoSampleBuffer& frame) {
    if (alive.lock() && m_onFrame) m_onFrame(slot, frame);
  };
  auto handleError = [this, alive, slot](const PlatformError& error) {
    if (!alive.lock()) return;
    m_streamFailed = true;
    if (m_onError) m_onError(slot, error);
  };
  PlatformError error;
  m_streamFailed = false;
  m_token = m_videoInput->addConsumer(m_queue, handleFrame, handleError, &error);
  if (!m_token) {
    log(QStringLiteral("⚠️ CameraCore: %1 session could not start: %2")
            .arg(displayName(m_slot), error.localizedDescription));
    if (m_onError) m_onError(m_slot, error);
    return;
  }
  log(displayName(m_slot) + QStringLiteral(" session startRunning()"));
}

void CameraCoreCaptureSource::stopRunning(const LogSink& log) {
  if (!m_token) return;
  const bool wasRunning = isRunning();
  m_videoInput->removeConsumer(m_token);
  m_token = 0;
  m_streamFailed = false;
  if (wasRunning) log(displayName(m_slot) + QStringLiteral(" session stopRunning()"));
}

void CameraCoreCaptureSource::tearDown() {
  if (m_token && m_videoInput) m_videoInput->removeConsumer(m_token);
  m_token = 0;
  m_streamFailed = false;
  m_videoInput.reset();
  m_onFrame = nullptr;
  m_onError = nullptr;
  m_isConfigured = false;
  appendToWriter = true;
}

void CameraCoreCaptureSource::ensureVideoConnection(const LogSink& log) {
  if (m_token && m_streamFailed)
    log(QStringLiteral("⚠️ CameraCore: %1 videoDataOutput has no video connection").arg(displayName(m_slot)));
}
