#include "camera/engine/camera_headless_capture_service.h"

#include "camera/model/camera_picture_aspect.h"

#include "camera/engine/camera_core_format_selection.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/media/camera_device_registry.h"
#include "recording/engine/core/mobility_core_options.h"

#include <QMutexLocker>
#include <QThreadPool>
#include <algorithm>
#include <cerrno>
#include <ctime>

namespace {

qint64 headlessMonotonicNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void headlessLog(const QString& line) { qlog(line); }

}  // namespace

CameraHeadlessCaptureService::CameraHeadlessCaptureService(DeviceList devices, MonotonicClock clock)
    : m_devices(std::move(devices)),
      m_clock(std::move(clock)),
      m_sessionQueue(std::make_unique<SerialQueue>(QStringLiteral("camera.headless.session"))),
      m_outputQueue(std::make_unique<SerialQueue>(QStringLiteral("camera.headless.output"))) {
  if (!m_devices) m_devices = [] { return CameraDeviceRegistry::shared().devices(); };
  if (!m_clock) m_clock = headlessMonotonicNow;
}

CameraHeadlessCaptureService::~CameraHeadlessCaptureService() {
  m_sessionQueue->sync([this] {
    m_alive.reset();  // on the queue that reads it: checks scheduled for a lost camera do nothing
    leaveStream();
  });
  m_generation.fetch_add(1);
  m_outputQueue->waitForIdle();
}

CameraHeadlessCaptureService& CameraHeadlessCaptureService::shared() {
  // Lives for the whole process: never torn down behind a recording that still reads it.
  static CameraHeadlessCaptureService* service = new CameraHeadlessCaptureService;
  return *service;
}

std::shared_ptr<CameraDevice> cameraToFilm(const std::vector<std::shared_ptr<CameraDevice>>& devices,
                                           const std::optional<QString>& chosenId) {
  if (chosenId && !chosenId->isEmpty()) {
    for (const auto& device : devices)
      if (device && device->uniqueID() == *chosenId && device->isConnected()) return device;
    return nullptr;
  }
  for (const auto& device : devices)
    if (device && device->isConnected()) return device;
  return nullptr;
}

std::shared_ptr<CameraDevice> CameraHeadlessCaptureService::cameraDevice(const std::optional<QString>& preferredId) const {
  return cameraToFilm(m_devices(), preferredId);
}

std::shared_ptr<CameraDevice> CameraHeadlessCaptureService::videoInput() const {
  QMutexLocker locker(&m_inputMutex);
  return m_videoInput;
}

std::optional<PlatformError> CameraHeadlessCaptureService::configure(CameraCoreResolution resolution, int fps,
                                                                     const std::optional<QString>& preferredDeviceId) {
  // The widest format is taken whatever the resolution: the compositor scales the picture down to
  // the picture-in-picture size anyway, so the resolution only names the request in the log.
  Q_UNUSED(resolution);
  std::optional<PlatformError> result;
  m_sessionQueue->sync([&] {
    leaveStream();
    m_generation.fetch_add(1);  // a wait for the camera asked before ends here
    {
      QMutexLocker locker(&m_inputMutex);
      m_videoInput.reset();
    }
    m_wanted = preferredDeviceId && !preferredDeviceId->isEmpty() ? preferredDeviceId : std::nullopt;
    m_fps = fps;
    const std::shared_ptr<CameraDevice> device = cameraDevice(m_wanted);
    if (!device) {
      result = PlatformError{QStringLiteral("CameraHeadless"), -1,
                             m_wanted ? QStringLiteral("The chosen camera is not connected.")
                                      : QStringLiteral("No camera is connected.")};
      if (m_running.load()) watchForReturn(m_generation.load(), m_alive);
      return;
    }
    result = takeDevice(device);
    if (!result && m_running.load()) joinStream();
  });
  return result;
}

std::optional<PlatformError> CameraHeadlessCaptureService::takeDevice(const std::shared_ptr<CameraDevice>& device) {
  PlatformError error;
  if (!device->lockForConfiguration(&error)) return error;
  std::vector<CameraFormat> formats = device->formats();
  std::stable_sort(formats.begin(), formats.end(),
                   [](const CameraFormat& a, const CameraFormat& b) { return a.width < b.width; });
  if (!formats.empty()) {
    const CameraFormat& widest = formats.back();
    device->setActiveFormat(widest);
    const double wanted = m_fps < 2 ? 1.0 : double(m_fps);
    const double rate = CameraCoreFormatSelection::clampedFrameRate(widest, wanted);
    if (rate != wanted)
      qlog(QStringLiteral("⚠️ CameraHeadless: %1 fps is not offered by %2; using %3 fps")
               .arg(cameraRateText(wanted), widest.description(), cameraRateText(rate)));
    const MediaTime duration = CameraCoreFormatSelection::frameDuration(widest, rate, headlessLog);
    if (duration.isValid()) {
      device->setActiveMinFrameDuration(duration);
      device->setActiveMaxFrameDuration(duration);
    }
  }
  device->unlockForConfiguration();
  QMutexLocker locker(&m_inputMutex);
  m_videoInput = device;
  return std::nullopt;
}

// A camera that stopped delivering (pulled out, taken by another program), or that was not there
// when the recording started, is looked for while the recording runs, by the bubble's rule: the
// chosen camera and no other, else the first one connected. Its stream is joined once it is there:
// the recording's picture comes (back) as the bubble's does, instead of staying away until the
// next recording.
void CameraHeadlessCaptureService::watchForReturn(quint64 generation, std::weak_ptr<bool> alive) {
  Scheduler::main().after(kReturnCheckMs, [this, alive, generation] {
    if (!alive.lock()) return;
    m_sessionQueue->async([this, alive, generation] {
      if (alive.lock()) retryLostCamera(generation);
    });
  });
}

void CameraHeadlessCaptureService::retryLostCamera(quint64 generation) {
  // Stopped, configured again, or its stream joined since: nothing to look for.
  if (!m_running.load() || generation != m_generation.load()) return;
  const std::shared_ptr<CameraDevice> back = cameraDevice(m_wanted);
  if (!back) {
    watchForReturn(generation, m_alive);
    return;
  }
  leaveStream();
  if (const std::optional<PlatformError> error = takeDevice(back)) {
    qlog(QStringLiteral("⚠️ CameraHeadless: %1 is there but cannot be opened: %2")
             .arg(back->localizedName(), error->localizedDescription));
    watchForReturn(m_generation.load(), m_alive);
    return;
  }
  qlog(QStringLiteral("📹 CameraHeadless: %1 is there; filming it").arg(back->localizedName()));
  joinStream();
}

void CameraHeadlessCaptureService::joinStream() {
  const std::shared_ptr<CameraDevice> device = videoInput();
  if (!device || m_token) return;
  const quint64 generation = m_generation.fetch_add(1) + 1;
  PlatformError error;
  m_token = device->addConsumer(
      m_outputQueue.get(), [this, generation](const VideoSampleBuffer& frame) { intake(generation, frame); },
      [this, generation, alive = std::weak_ptr<bool>(m_alive), name = device->localizedName()](const PlatformError& failure) {
        qlog(QStringLiteral("⚠️ CameraHeadless: %1 stopped delivering: %2").arg(name, failure.localizedDescription));
        watchForReturn(generation, alive);
      },
      &error);
  if (!m_token) qlog(QStringLiteral("⚠️ CameraHeadless: Could not start %1: %2").arg(device->localizedName(), error.localizedDescription));
}

void CameraHeadlessCaptureService::leaveStream() {
  if (!m_token) return;
  if (const std::shared_ptr<CameraDevice> device = videoInput()) device->removeConsumer(m_token);
  m_token = 0;
  m_generation.fetch_add(1);  // frames of the old stream still queued are dropped
}

void CameraHeadlessCaptureService::start(std::optional<quint64> switchOffsSeen) {
  if (m_running.load()) {
    qlog(QStringLiteral("⚡️ CameraHeadless: Already running (fast-path)"));
    return;
  }
  m_sessionQueue->sync([this, switchOffsSeen] {
    if (m_running.load()) return;
    if (switchOffsSeen && *switchOffsSeen != m_switchOffs.load()) {
      // The switch went off after the recording read it: the camera it configured is not opened.
      {
        QMutexLocker locker(&m_inputMutex);
        m_videoInput.reset();
      }
      qlog(QStringLiteral("📹 CameraHeadless: The camera was switched off while the recording started; not filming"));
      return;
    }
    m_running.store(true);
    joinStream();
    if (!videoInput()) watchForReturn(m_generation.load(), m_alive);
    qlog(QStringLiteral("▶️ CameraHeadless: Started"));
  });
}

void CameraHeadlessCaptureService::stop() {
  if (!m_running.load()) {
    qlog(QStringLiteral("⚡️ CameraHeadless: Already stopped (fast-path)"));
    return;
  }
  stopOnQueue();
}

void CameraHeadlessCaptureService::switchedOff() {
  m_switchOffs.fetch_add(1);
  // Always through the queue, never the fast path: a start may be on it right now, past its look
  // at the count, and must be undone.
  QThreadPool::globalInstance()->start([this] { stopOnQueue(); });
}

void CameraHeadlessCaptureService::stopOnQueue() {
  m_sessionQueue->sync([this] {
    if (!m_running.load()) return;
    leaveStream();
    m_generation.fetch_add(1);  // and so does a wait for the camera
    {
      QMutexLocker locker(&m_inputMutex);
      m_videoInput.reset();
    }
    m_running.store(false);
    qlog(QStringLiteral("⏹️ CameraHeadless: Stopped and hardware released"));
    QMutexLocker locker(&m_latestLock);
    m_latestPixelBuffer.reset();
    m_lastFrameTimestamp.reset();
  });
}

void CameraHeadlessCaptureService::intake(quint64 generation, const VideoSampleBuffer& frame) {
  if (frame.pixels.isNull() || generation != m_generation.load()) return;
  const qint64 now = m_clock();
  QMutexLocker locker(&m_latestLock);
  m_latestPixelBuffer = frame.pixels;
  m_lastFrameTimestamp = now;
}

bool CameraHeadlessCaptureService::isDeliveringFrames() const {
  const qint64 now = m_clock();
  QMutexLocker locker(&m_latestLock);
  return m_running.load() && m_lastFrameTimestamp && now - *m_lastFrameTimestamp < kFreshnessNs;
}

std::optional<PixelBuffer> CameraHeadlessCaptureService::latestFrame() const {
  const qint64 now = m_clock();
  PixelBuffer frame;
  {
    QMutexLocker locker(&m_latestLock);
    if (!m_lastFrameTimestamp || now - *m_lastFrameTimestamp > kFreshnessNs || !m_latestPixelBuffer) return std::nullopt;
    frame = *m_latestPixelBuffer;
  }
  // The recording's picture-in-picture follows the bubble's rule: filled and cropped to its 16:9
  // shape, never stretched. The crop is a view into the same pixels (no copy).
  const QRect part = CameraPictureAspect::fillSource(QSize(frame.width(), frame.height()),
                                                     CameraPictureAspect::kPictureInPicture);
  if (frame.format() != PixelBuffer::Format::bgra || part == QRect(0, 0, frame.width(), frame.height())) return frame;
  auto owner = std::make_shared<PixelBuffer>(frame);
  return PixelBuffer::wrapBGRA(frame.data() + size_t(part.y()) * frame.bytesPerRow() + size_t(part.x()) * 4,
                               part.width(), part.height(), frame.bytesPerRow(), owner);
}

void setupHeadlessCamera(CameraHeadlessCaptureService& service, const MobilityCoreOptions& options,
                         const QString& logPrefix) {
  qlog(QStringLiteral("📹 %1: setupHeadlessCamera (allowHeadlessCameraInjection=%2)")
           .arg(logPrefix, options.allowHeadlessCameraInjection ? QStringLiteral("true") : QStringLiteral("false")));
  if (!options.allowHeadlessCameraInjection) {
    qlog(QStringLiteral("📹 %1: Skipping headless camera (injection disabled)").arg(logPrefix));
    return;
  }
  const int fps = int(options.cameraFPS);
  const CameraCoreResolution resolution = fps >= 45 ? CameraCoreResolution::p1080 : CameraCoreResolution::p720;
  if (const std::optional<PlatformError> error = service.configure(resolution, fps, options.preferredCameraUniqueID)) {
    // Without its camera the recording still runs its session, waiting for that camera: the
    // bubble takes it once it is plugged in, and the recording lays it in from then on.
    qlog(QStringLiteral("⚠️ %1: Failed to setup headless camera: %2").arg(logPrefix, error->localizedDescription));
    service.start(options.cameraSwitchOffsSeen);
    return;
  }
  service.start(options.cameraSwitchOffsSeen);
  if (!service.isRunning()) return;
  qlog(QStringLiteral("📹 %1: Headless camera started (%2, fps=%3)")
           .arg(logPrefix, resolution == CameraCoreResolution::p1080 ? QStringLiteral("1080p") : QStringLiteral("720p"))
           .arg(fps));
}

void CameraHeadlessCaptureService::setUp(const MobilityCoreOptions& options, const QString& logPrefix) {
  setupHeadlessCamera(*this, options, logPrefix);
}

void setupHeadlessCamera(const MobilityCoreOptions& options, const QString& logPrefix) {
  setupHeadlessCamera(CameraHeadlessCaptureService::shared(), options, logPrefix);
}
