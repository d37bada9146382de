#pragma once

#include "platform/media/media_time.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/platform_error.h"

#include <QMutex>
#include <QSize>
#include <atomic>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SerialQueue;

// One frame-rate range of a capture format: rates in frames per second, durations the matching
// frame intervals (the minimum duration belongs to the maximum rate).
struct CameraFrameRateRange {
  double minFrameRate = 0;
  double maxFrameRate = 0;
  MediaTime minFrameDuration;
  MediaTime maxFrameDuration;

  static CameraFrameRateRange fixed(MediaTime duration);                   // one rate
  static CameraFrameRateRange between(double minRate, double maxRate);     // durations at 1/rate
  bool operator==(const CameraFrameRateRange& o) const {
    return minFrameRate == o.minFrameRate && maxFrameRate == o.maxFrameRate && minFrameDuration == o.minFrameDuration &&
           maxFrameDuration == o.maxFrameDuration;
  }
};

// A size and pixel encoding a camera can deliver, with the rates it offers at that size.
struct CameraFormat {
  int width = 0;
  int height = 0;
  uint32_t pixelFormat = 0;  // a V4L2 fourcc (YUYV, NV12, MJPG); synthetic cameras draw BGRA
  std::vector<CameraFrameRateRange> frameRateRanges;

  bool operator==(const CameraFormat& o) const {
    return width == o.width && height == o.height && pixelFormat == o.pixelFormat && frameRateRanges == o.frameRateRanges;
  }
  QString description() const;  // "1280x720 YUYV"
};

// Errors of the camera layer: the domain "CameraDevice" with the errno that caused them.
namespace CameraDeviceErrors {
inline const QString kDomain = QStringLiteral("CameraDevice");
// EBUSY: held by another program; ENODEV/EIO/ENOENT: gone; EACCES/EPERM: no access.
PlatformError fromErrno(int error, const QString& deviceName);
bool isAccessDenied(const PlatformError& error);
bool isBusy(const PlatformError& error);
bool isGone(const PlatformError& error);
}  // namespace CameraDeviceErrors

// What really talks to a camera: the kernel's V4L2 device or a synthetic picture. Frames come
// on the backend's own thread, already BGRA, stamped on CLOCK_MONOTONIC.
class CameraStreamBackend {
 public:
  using FrameSink = std::function<void(const VideoSampleBuffer&)>;
  using ErrorSink = std::function<void(const PlatformError&)>;
  virtual ~CameraStreamBackend() = default;

  // Opens the device briefly so that a configuration learns at once whether it can be used.
  virtual bool checkAccess(PlatformError* error) = 0;
  // Starts streaming `format` at one frame per `frameDuration` (invalid: the device's choice).
  // `deliveredSize` receives the size the device agreed to, which may differ from the asked one.
  virtual bool start(const CameraFormat& format, MediaTime frameDuration, FrameSink onFrame, ErrorSink onError,
                     QSize* deliveredSize, PlatformError* error) = 0;
  // Stops and waits for the reader thread; no sink is called after it returns.
  virtual void stop() = 0;
};

// One camera, shared by every session that uses it: its formats, its configuration (active
// format and frame duration, set under the configuration lock) and its single stream, whose
// frames it fans out to every consumer. Each consumer gets frames on its own serial queue; when
// the queue falls behind, the newest frames replace those still waiting (at most four wait).
class CameraDevice {
 public:
  using FrameHandler = std::function<void(const VideoSampleBuffer&)>;
  using ErrorHandler = std::function<void(const PlatformError&)>;
  using Token = quint64;

  CameraDevice(QString uniqueID, QString localizedName, std::vector<CameraFormat> formats,
               std::unique_ptr<CameraStreamBackend> backend);
  ~CameraDevice();
  CameraDevice(const CameraDevice&) = delete;
  CameraDevice& operator=(const CameraDevice&) = delete;

  QString uniqueID() const { return m_uniqueID; }
  QString localizedName() const { return m_localizedName; }
  std::vector<CameraFormat> formats() const { return m_formats; }
  bool isConnected() const;

  // The configuration lock: checks that the device can be opened (EACCES, ENODEV) and holds
  // configuration changes together; unlocking applies them (see setActiveFormat).
  bool lockForConfiguration(PlatformError* error);
  void unlockForConfiguration();

  // The format and duration the next stream uses. A change made while this device streams
  // restarts the stream when one session uses it; while other sessions share it the change
  // waits until the stream stops, and says so in the log.
  std::optional<CameraFormat> activeFormat() const;
  void setActiveFormat(const CameraFormat& format);
  MediaTime activeMinFrameDuration() const;
  MediaTime activeMaxFrameDuration() const;
  void setActiveMinFrameDuration(MediaTime duration);
  void setActiveMaxFrameDuration(MediaTime duration);

  // Joins the stream (starting it for the first consumer). 0, with `error`, when the device
  // cannot stream (busy, gone, no access).
  Token addConsumer(SerialQueue* queue, FrameHandler onFrame, ErrorHandler onError, PlatformError* error);
  // Leaves the stream; the last consumer stops it. Its handlers are not called afterwards once
  // its queue has run what was already posted.
  void removeConsumer(Token token);
  bool isStreaming() const;
  int consumerCount() const;
  // The size frames arrive at (what the device negotiated), empty while not streaming.
  QSize deliveredSize() const;

  // The device went away: the stream ends and every consumer is told ENODEV.
  void markDisconnected();
  // The backend, for tests that drive a synthetic camera's faults.
  CameraStreamBackend* backend() const { return m_backend.get(); }

 private:
  struct Consumer;
  bool liveLocked() const { return m_streaming && !m_streamFailed; }
  bool startStreamLocked(PlatformError* error);
  void stopStreamLocked();
  void deliver(const VideoSampleBuffer& frame);
  void fail(const PlatformError& error);

  const QString m_uniqueID;
  const QString m_localizedName;
  const std::vector<CameraFormat> m_formats;
  std::unique_ptr<CameraStreamBackend> m_backend;

  mutable QRecursiveMutex m_mutex;  // configuration, consumers and stream state
  std::optional<CameraFormat> m_activeFormat;
  MediaTime m_minDuration;
  MediaTime m_maxDuration;
  bool m_locked = false;
  bool m_connected = true;
  bool m_streaming = false;
  std::atomic<bool> m_streamFailed{false};  // the reader ended on an error (set on its thread)
  bool m_waitingChangeLogged = false;
  std::optional<CameraFormat> m_streamFormat;
  MediaTime m_streamDuration;
  QSize m_deliveredSize;
  Token m_nextToken = 1;
  std::vector<std::shared_ptr<Consumer>> m_consumers;
  // The consumers the reader thread hands frames to (copied under their own lock so frames never
  // wait for a configuration).
  QMutex m_fanOutMutex;
  std::vector<std::shared_ptr<Consumer>> m_fanOut;
};

// Text of a rate as the log shows it: "30.0", "29.97".
QString cameraRateText(double rate);
