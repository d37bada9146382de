#pragma once

#include "camera/model/camera_core_quality.h"
#include "platform/media/camera_device.h"
#include "platform/media/platform_error.h"

#include <QMutex>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SerialQueue;

// The camera session the on-screen camera bubble paints from: a session of the camera's shared
// stream, beside the camera window and the recording's headless camera. It records nothing; the
// bubble reads the newest frame when told one arrived. Session changes run in order on
// "camera.overlay.session"; their completions and the two flags belong to the main thread.
class CameraOverlayCaptureService : public QObject {
  Q_OBJECT
 public:
  using DeviceList = std::function<std::vector<std::shared_ptr<CameraDevice>>()>;
  using Completion = std::function<void()>;
  using ConfigureCompletion = std::function<void(std::optional<PlatformError>)>;

  // Empty: the application's camera registry.
  explicit CameraOverlayCaptureService(DeviceList devices = {}, QObject* parent = nullptr);
  ~CameraOverlayCaptureService() override;

  bool isRunning() const { return m_isRunning; }
  bool hasPermission() const { return m_hasPermission; }
  void setHasPermission(bool granted);

  // Replaces the camera (also while running): the preferred one (none while it is not connected:
  // the bubble waits for it), the first camera when none is preferred; the
  // format of the resolution's size (the widest when the camera lacks it) at 1/fps when one of
  // its ranges holds that rate. Completes on the main thread with the error that stopped it.
  void configure(CameraCoreResolution resolution, int fps, const std::optional<QString>& preferredDeviceId,
                 ConfigureCompletion done = {});
  void start(Completion done = {});
  // Leaves the stream and forgets the camera: a later start needs a new configure.
  void stop(Completion done = {});

  static std::vector<std::shared_ptr<CameraDevice>> availableVideoDevices();
  std::shared_ptr<CameraDevice> cameraDevice(const std::optional<QString>& preferredId) const;
  std::shared_ptr<CameraDevice> videoInput() const;
  std::optional<PixelBuffer> latestFrame() const;
  // Blocks until the session queue ran what was submitted (tests and shutdown).
  void waitForIdle();

 signals:
  void isRunningChanged(bool running);
  void hasPermissionChanged(bool granted);
  void frameAvailable();
  // The camera was let go (stopped, replaced, or its stream ended because it went away).
  void cameraChanged();

 private:
  void publishRunning(bool running, Completion done);
  void joinStream(const std::shared_ptr<CameraDevice>& device, PlatformError* error);
  // Leaves the stream and forgets the camera and its frame (session queue).
  void releaseCamera();
  void announceCameraChanged();
  bool sessionRunning() const { return m_token != 0; }

  DeviceList m_devices;
  std::unique_ptr<SerialQueue> m_sessionQueue;
  std::unique_ptr<SerialQueue> m_outputQueue;
  bool m_isRunning = false;
  bool m_hasPermission = false;
  // Session state, on the session queue.
  std::shared_ptr<CameraDevice> m_videoInput;
  CameraDevice::Token m_token = 0;
  std::shared_ptr<std::atomic<quint64>> m_generation = std::make_shared<std::atomic<quint64>>(0);
  mutable QMutex m_mutex;  // m_videoInput and the frame for readers off the queue
  std::optional<PixelBuffer> m_latest;
};
