#pragma once

#include "camera/model/camera_core_quality.h"
#include "recording/engine/core/pip_camera_feed.h"
#include "platform/media/camera_device.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/platform_error.h"

#include <QMutex>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct MobilityCoreOptions;
class SerialQueue;

// The camera a screen recording lays over its frames: a session of the camera's shared stream
// without any view, beside the camera window and the on-screen bubble. It keeps only the newest
// frame and when it came (monotonic clock); a reader that is late simply gets a newer one.
// Configuration, start and stop run on "camera.headless.session" and wait for it; frames come on
// "camera.headless.output". The readers (the engines' video queues) may call from any thread.
class CameraHeadlessCaptureService : public PipCameraFeed {
 public:
  using DeviceList = std::function<std::vector<std::shared_ptr<CameraDevice>>()>;
  using MonotonicClock = std::function<qint64()>;  // nanoseconds

  // Empty arguments: the application's camera registry and CLOCK_MONOTONIC.
  explicit CameraHeadlessCaptureService(DeviceList devices = {}, MonotonicClock clock = {});
  ~CameraHeadlessCaptureService() override;
  CameraHeadlessCaptureService(const CameraHeadlessCaptureService&) = delete;
  CameraHeadlessCaptureService& operator=(const CameraHeadlessCaptureService&) = delete;

  static CameraHeadlessCaptureService& shared();

  // Replaces the camera by the bubble's rule (cameraToFilm): the preferred one while connected and
  // no other, the first camera when none is preferred; its widest format at one frame per 1/fps
  // (the nearest rate it offers otherwise). A running session keeps running on the new camera, or
  // waits for it. The error says why no camera could be taken now.
  std::optional<PlatformError> configure(CameraCoreResolution resolution, int fps,
                                         const std::optional<QString>& preferredDeviceId);
  // `switchOffsSeen`: the count of switch-offs when the recording read its camera switch; a
  // switch-off since keeps the camera off (the session queue decides, so a switch-off and a late
  // start cannot cross). Without its camera the session runs and takes it once it is connected.
  void start(std::optional<quint64> switchOffsSeen = std::nullopt);
  // Configures and starts the camera as the recording options ask (setupHeadlessCamera below).
  void setUp(const MobilityCoreOptions& options, const QString& logPrefix) override;
  // Leaves the camera's stream (the hardware goes when nobody else uses it) and forgets the frame.
  void stop() override;
  // A camera switch went off: counted first, so that a recording still on its way to the camera
  // does not take it, then the camera is left in the background. Main thread.
  void switchedOff();
  quint64 switchOffs() const override { return m_switchOffs.load(); }

  bool isRunning() const { return m_running.load(); }
  bool isDeliveringFrames() const override;
  // The newest frame while it is at most one second old.
  std::optional<PixelBuffer> latestFrame() const override;
  std::shared_ptr<CameraDevice> videoInput() const;
  std::shared_ptr<CameraDevice> cameraDevice(const std::optional<QString>& preferredId) const;

  static constexpr qint64 kFreshnessNs = 1000000000;

 private:
  void intake(quint64 generation, const VideoSampleBuffer& frame);
  void joinStream();
  void leaveStream();
  void stopOnQueue();  // the caller waits for the session queue
  // Takes the camera at its widest format and the rate asked; session queue.
  std::optional<PlatformError> takeDevice(const std::shared_ptr<CameraDevice>& device);
  void watchForReturn(quint64 generation, std::weak_ptr<bool> alive);
  void retryLostCamera(quint64 generation);
  static constexpr int kReturnCheckMs = 500;

  DeviceList m_devices;
  MonotonicClock m_clock;
  std::unique_ptr<SerialQueue> m_sessionQueue;
  std::unique_ptr<SerialQueue> m_outputQueue;
  // Session state: touched only on the session queue.
  std::shared_ptr<CameraDevice> m_videoInput;
  std::optional<QString> m_wanted;  // the chosen camera; none: the first one connected
  int m_fps = 30;
  CameraDevice::Token m_token = 0;
  std::atomic<bool> m_running{false};
  std::atomic<quint64> m_switchOffs{0};
  std::atomic<quint64> m_generation{0};
  mutable QMutex m_inputMutex;  // m_videoInput for readers off the queue

  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);  // session queue; weak in scheduled checks

  mutable QMutex m_latestLock;
  std::optional<PixelBuffer> m_latestPixelBuffer;
  std::optional<qint64> m_lastFrameTimestamp;
};

// The camera a recording and the bubble film: the chosen one while it is connected and no other
// (filming another would show someone who chose not to be), the first connected camera when none
// is chosen; none when there is no such camera.
std::shared_ptr<CameraDevice> cameraToFilm(const std::vector<std::shared_ptr<CameraDevice>>& devices,
                                           const std::optional<QString>& chosenId);

// Prepares the camera for a screen recording's picture-in-picture when the options allow it:
// logs and swallows every failure, so the recording goes on without the camera.
void setupHeadlessCamera(const MobilityCoreOptions& options, const QString& logPrefix);
void setupHeadlessCamera(CameraHeadlessCaptureService& service, const MobilityCoreOptions& options,
                         const QString& logPrefix);
