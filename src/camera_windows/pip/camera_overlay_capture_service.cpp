#include "camera_windows/pip/camera_overlay_capture_service.h"

#include "camera/engine/camera_headless_capture_service.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/media/camera_device_registry.h"

#include <QMutexLocker>
#include <QPointer>
#include <algorithm>

namespace {

QString overlayBool(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// The format the session preset stands for; the widest when the camera lacks that size.
std::optional<CameraFormat> overlayFormat(const std::vector<CameraFormat>& formats, CameraCoreResolution resolution) {
  const QSize wanted = resolution == CameraCoreResolution::p1080 ? QSize(1920, 1080) : QSize(1280, 720);
  for (const CameraFormat& format : formats)
    if (format.width == wanted.width() && format.height == wanted.height()) return format;
  if (formats.empty()) return std::nullopt;
  return *std::max_element(formats.begin(), formats.end(), [](const CameraFormat& a, const CameraFormat& b) {
    return qint64(a.width) * a.height < qint64(b.width) * b.height;
  });
}

}  // namespace

CameraOverlayCaptureService::CameraOverlayCaptureService(DeviceList devices, QObject* parent)
    : QObject(parent),
      m_devices(std::move(devices)),
      m_sessionQueue(std::make_unique<SerialQueue>(QStringLiteral("camera.overlay.session"))),
      m_outputQueue(std::make_unique<SerialQueue>(QStringLiteral("camera.overlay.output"))) {
  if (!m_devices) m_devices = availableVideoDevices;
}

CameraOverlayCaptureService::~CameraOverlayCaptureService() {
  m_sessionQueue->sync([this] { releaseCamera(); });
  m_outputQueue->waitForIdle();
}

void CameraOverlayCaptureService::releaseCamera() {
  const std::shared_ptr<CameraDevice> device = videoInput();
  if (m_token && device) device->removeConsumer(m_token);
  m_token = 0;
  m_generation->fetch_add(1);  // frames of the old stream still queued are dropped
  {
    QMutexLocker locker(&m_mutex);
    m_videoInput.reset();
    m_latest.reset();
  }
  if (device) announceCameraChanged();
}

void CameraOverlayCaptureService::announceCameraChanged() {
  QMetaObject::invokeMethod(this, &CameraOverlayCaptureService::cameraChanged, Qt::QueuedConnection);
}

std::vector<std::shared_ptr<CameraDevice>> CameraOverlayCaptureService::availableVideoDevices() {
  return CameraDeviceRegistry::shared().devices();
}

void CameraOverlayCaptureService::setHasPermission(bool granted) {
  if (m_hasPermission == granted) return;
  m_hasPermission = granted;
  emit hasPermissionChanged(granted);
}

std::shared_ptr<CameraDevice> CameraOverlayCaptureService::cameraDevice(const std::optional<QString>& preferredId) const {
  // A chosen camera that is not connected is waited for: the bubble never films another one, and
  // the recording's camera follows the same rule.
  return cameraToFilm(m_devices(), preferredId);
}

std::shared_ptr<CameraDevice> CameraOverlayCaptureService::videoInput() const {
  QMutexLocker locker(&m_mutex);
  return m_videoInput;
}

std::optional<PixelBuffer> CameraOverlayCaptureService::latestFrame() const {
  QMutexLocker locker(&m_mutex);
  return m_latest;
}

void CameraOverlayCaptureService::waitForIdle() { m_sessionQueue->waitForIdle(); }

void CameraOverlayCaptureService::configure(CameraCoreResolution resolution, int fps,
                                            const std::optional<QString>& preferredDeviceId, ConfigureCompletion done) {
  QPointer<CameraOverlayCaptureService> self(this);
  m_sessionQueue->async([this, self, resolution, fps, preferredDeviceId, done] {
    const auto finish = [self, done](std::optional<PlatformError> error) {
      Scheduler::main().async([self, done, error] {
        if (self && done) done(error);
      });
    };
    // The old camera goes first: a failed configuration leaves the bubble without a picture.
    const bool wasRunning = sessionRunning();
    releaseCamera();
    const std::shared_ptr<CameraDevice> device = cameraDevice(preferredDeviceId);
    if (!device) {
      const bool chosen = preferredDeviceId && !preferredDeviceId->isEmpty() && !m_devices().empty();
      return finish(PlatformError{QStringLiteral("CameraOverlay"), -1,
                                  chosen ? QStringLiteral("The chosen camera is not connected.")
                                         : QStringLiteral("No camera is connected.")});
    }
    PlatformError error;
    if (!device->lockForConfiguration(&error)) return finish(error);
    if (const std::optional<CameraFormat> format = overlayFormat(device->formats(), resolution)) {
      device->setActiveFormat(*format);
      const MediaTime duration(1, std::max(fps, 1));
      const double rate = double(fps);
      for (const CameraFrameRateRange& range : format->frameRateRanges) {
        if (range.minFrameRate <= rate && range.maxFrameRate >= rate) {
          device->setActiveMinFrameDuration(duration);
          device->setActiveMaxFrameDuration(duration);
          break;
        }
      }
    }
    device->unlockForConfiguration();
    {
      QMutexLocker locker(&m_mutex);
      m_videoInput = device;
    }
    if (wasRunning) {
      joinStream(device, &error);
    }
    finish(std::nullopt);
  });
}

void CameraOverlayCaptureService::joinStream(const std::shared_ptr<CameraDevice>& device, PlatformError* error) {
  const quint64 generation = m_generation->fetch_add(1) + 1;
  std::shared_ptr<std::atomic<quint64>> current = m_generation;
  // The destructor leaves the stream and drains the output queue before `this` goes.
  m_token = device->addConsumer(
      m_outputQueue.get(),
      [this, current, generation](const VideoSampleBuffer& frame) {
        if (current->load() != generation) return;
        {
          QMutexLocker locker(&m_mutex);
          m_latest = frame.pixels;
        }
        QMetaObject::invokeMethod(this, &CameraOverlayCaptureService::frameAvailable, Qt::QueuedConnection);
      },
      [this, current, generation](const PlatformError& failure) {
        qlog(QStringLiteral("⚠️ CameraOverlayCaptureService: stream ended: ") + failure.localizedDescription);
        // A camera that went away is let go, so the bubble shows no frozen picture and can take
        // the camera again once it is back.
        m_sessionQueue->async([this, current, generation] {
          if (current->load() != generation) return;
          releaseCamera();
          publishRunning(false, {});
        });
      },
      error);
}

void CameraOverlayCaptureService::publishRunning(bool running, Completion done) {
  QPointer<CameraOverlayCaptureService> self(this);
  Scheduler::main().async([self, running, done] {
    if (!self) return;
    if (self->m_isRunning != running) {
      self->m_isRunning = running;
      emit self->isRunningChanged(running);
    }
    if (done) done();
  });
}

void CameraOverlayCaptureService::start(Completion done) {
  QPointer<CameraOverlayCaptureService> self(this);
  m_sessionQueue->async([this, self, done] {
    if (sessionRunning()) return publishRunning(true, done);
    qlog(QStringLiteral("📹 CameraOverlayCaptureService: startRunning() begin"));
    if (const std::shared_ptr<CameraDevice> device = videoInput()) {
      PlatformError error;
      joinStream(device, &error);
      if (!m_token) qlog(QStringLiteral("⚠️ CameraOverlayCaptureService: ") + error.localizedDescription);
    }
    qlog(QStringLiteral("📹 CameraOverlayCaptureService: startRunning() end (session.isRunning=%1)")
             .arg(overlayBool(sessionRunning())));
    publishRunning(sessionRunning(), done);
  });
}

void CameraOverlayCaptureService::stop(Completion done) {
  QPointer<CameraOverlayCaptureService> self(this);
  m_sessionQueue->async([this, self, done] {
    qlog(QStringLiteral("📹 CameraOverlayCaptureService: stop() begin (session.isRunning=%1)").arg(overlayBool(sessionRunning())));
    releaseCamera();
    qlog(QStringLiteral("📹 CameraOverlayCaptureService: stop() end (session.isRunning=%1)").arg(overlayBool(sessionRunning())));
    publishRunning(false, done);
  });
}
