#pragma once

#include "camera/engine/camera_core_camera_slot.h"
#include "camera/model/camera_core_error.h"
#include "camera/model/camera_core_quality.h"
#include "platform/media/camera_device.h"

#include <functional>
#include <memory>

class SerialQueue;

// One camera of the engine: its device (the "input") and its stream (the "session"), which
// hands frames and stream errors to the engine on the engine's queue. Used only on that queue.
class CameraCoreCaptureSource {
 public:
  using LogSink = std::function<void(const QString&)>;
  using FrameHandler = std::function<void(CameraCoreCameraSlot, const VideoSampleBuffer&)>;
  using ErrorHandler = std::function<void(CameraCoreCameraSlot, const PlatformError&)>;

  explicit CameraCoreCaptureSource(CameraCoreCameraSlot slot);
  ~CameraCoreCaptureSource();
  CameraCoreCaptureSource(const CameraCoreCaptureSource&) = delete;
  CameraCoreCaptureSource& operator=(const CameraCoreCaptureSource&) = delete;

  CameraCoreCameraSlot slot() const { return m_slot; }
  std::shared_ptr<CameraDevice> videoInput() const { return m_videoInput; }
  bool isConfigured() const { return m_isConfigured; }
  bool isRunning() const { return m_token != 0 && !m_streamFailed; }
  CameraCoreResolution sessionPreset() const { return m_preset; }
  void setSessionPreset(CameraCoreResolution preset) { m_preset = preset; }
  // Camera 2's frames may go to the two-track writer; true at creation and after every tear-down.
  bool appendToWriter = true;

  // Replaces the device: tears down, checks the device can be opened (the platform's error
  // otherwise) and takes it with the preset, the handlers and their queue.
  CameraCoreOutcome configureCapture(std::shared_ptr<CameraDevice> device, CameraCoreResolution preset,
                                     FrameHandler onFrame, ErrorHandler onError, SerialQueue* queue, const LogSink& log);
  // Joins the device's stream; a device that cannot stream logs why and the session stays stopped
  // (the error goes to the error handler as well).
  void startRunning(const LogSink& log);
  void stopRunning(const LogSink& log);
  void tearDown();
  // Frames always arrive unmirrored here (the engine mirrors them itself); logs when the stream
  // that should run has no frames coming.
  void ensureVideoConnection(const LogSink& log);

 private:
  const CameraCoreCameraSlot m_slot;
  std::shared_ptr<CameraDevice> m_videoInput;
  CameraCoreResolution m_preset = CameraCoreResolution::p720;
  bool m_isConfigured = false;
  CameraDevice::Token m_token = 0;
  bool m_streamFailed = false;
  FrameHandler m_onFrame;
  ErrorHandler m_onError;
  SerialQueue* m_queue = nullptr;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
