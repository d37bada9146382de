#include "platform/media/camera_device.h"

#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <deque>

CameraFrameRateRange CameraFrameRateRange::fixed(MediaTime duration) {
  const double rate = duration.seconds() > 0 ? 1.0 / duration.seconds() : 0.0;
  return CameraFrameRateRange{rate, rate, duration, duration};
}

CameraFrameRateRange CameraFrameRateRange::between(double minRate, double maxRate) {
  // Durations as exact fractions where the rate is whole (1/30 s), else at a fine timescale.
  auto durationOf = [](double rate) {
    if (rate <= 0) return MediaTime::invalid();
    if (std::abs(rate - std::round(rate)) < 1e-9) return MediaTime(1, int32_t(std::round(rate)));
    return MediaTime::fromSeconds(1.0 / rate, 1000000);
  };
  return CameraFrameRateRange{minRate, maxRate, durationOf(maxRate), durationOf(minRate)};
}

QString CameraFormat::description() const {
  QString code;
  for (int shift = 0; shift < 32; shift += 8) {
    const char c = char((pixelFormat >> shift) & 0xff);
    if (c > ' ') code.append(QLatin1Char(c));
  }
  return QStringLiteral("%1x%2 %3").arg(width).arg(height).arg(code.isEmpty() ? QStringLiteral("BGRA") : code);
}

QString cameraRateText(double rate) {
  if (!std::isfinite(rate)) return QString::number(rate);
  QString text = QString::number(rate, 'g', 12);
  if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
  return text;
}

namespace CameraDeviceErrors {

PlatformError fromErrno(int error, const QString& deviceName) {
  QString text;
  switch (error) {
    case EBUSY:
      text = QStringLiteral("Camera is in use by another app.");
      break;
    case ENODEV:
    case ENXIO:
    case EIO:
    case ENOENT:
      text = QStringLiteral("Camera disconnected.");
      break;
    case EACCES:
    case EPERM:
      text = QStringLiteral("Camera permission denied.");
      break;
    default:
      text = QStringLiteral("%1: %2").arg(deviceName, QString::fromLocal8Bit(std::strerror(error)));
      break;
  }
  return PlatformError{kDomain, error, text};
}

bool isAccessDenied(const PlatformError& e) { return e.domain == kDomain && (e.code == EACCES || e.code == EPERM); }
bool isBusy(const PlatformError& e) { return e.domain == kDomain && e.code == EBUSY; }
bool isGone(const PlatformError& e) {
  return e.domain == kDomain && (e.code == ENODEV || e.code == ENXIO || e.code == EIO || e.code == ENOENT);
}

}  // namespace CameraDeviceErrors

struct CameraDevice::Consumer {
  // Frames waiting for a queue that is behind: the oldest give way to the newest, so a short
  // stall of the queue's thread loses nothing and a slow consumer always gets recent pictures.
  static constexpr size_t kMaxWaiting = 4;

  Token token = 0;
  SerialQueue* queue = nullptr;
  FrameHandler onFrame;
  ErrorHandler onError;
  std::atomic<bool> active{true};
  QMutex mutex;
  std::deque<VideoSampleBuffer> waiting;
  bool scheduled = false;

  void post(const VideoSampleBuffer& frame, const std::shared_ptr<Consumer>& self) {
    QMutexLocker lock(&mutex);
    waiting.push_back(frame);
    while (waiting.size() > kMaxWaiting) {
      // The frame that gives way is not forgotten: the next one carries its capture time, so that
      // whoever counts the frames a recording lost counts it too.
      VideoSampleBuffer lost = std::move(waiting.front());
      waiting.pop_front();
      lost.droppedBefore.push_back(lost.presentationTime());
      std::vector<MediaTime>& carried = waiting.front().droppedBefore;
      carried.insert(carried.begin(), lost.droppedBefore.begin(), lost.droppedBefore.end());
    }
    if (scheduled) return;
    scheduled = true;
    queue->async([self] { self->handOver(self); });
  }

  void handOver(const std::shared_ptr<Consumer>& self) {
    std::optional<VideoSampleBuffer> taken;
    {
      QMutexLocker lock(&mutex);
      if (!waiting.empty()) {
        taken = std::move(waiting.front());
        waiting.pop_front();
      }
      if (waiting.empty())
        scheduled = false;
      else
        queue->async([self] { self->handOver(self); });
    }
    if (taken && active && onFrame) onFrame(*taken);
  }

  void postError(const PlatformError& error, const std::shared_ptr<Consumer>& self) {
    queue->async([self, error] {
      if (self->active && self->onError) self->onError(error);
    });
  }
};

CameraDevice::CameraDevice(QString uniqueID, QString localizedName, std::vector<CameraFormat> formats,
                           std::unique_ptr<CameraStreamBackend> backend)
    : m_uniqueID(std::move(uniqueID)),
      m_localizedName(std::move(localizedName)),
      m_formats(std::move(formats)),
      m_backend(std::move(backend)) {}

CameraDevice::~CameraDevice() {
  QMutexLocker lock(&m_mutex);
  stopStreamLocked();
}

bool CameraDevice::isConnected() const {
  QMutexLocker lock(&m_mutex);
  return m_connected;
}

bool CameraDevice::lockForConfiguration(PlatformError* error) {
  QMutexLocker lock(&m_mutex);
  if (!m_connected) {
    if (error) *error = CameraDeviceErrors::fromErrno(ENODEV, m_localizedName);
    return false;
  }
  // A streaming device is open already; opening it again would only find it busy.
  if (!liveLocked() && !m_backend->checkAccess(error)) return false;
  m_locked = true;
  return true;
}

void CameraDevice::unlockForConfiguration() {
  QMutexLocker lock(&m_mutex);
  m_locked = false;
  if (!liveLocked()) return;
  // Without a format of its own the device streams its first (the default): that is no change.
  const std::optional<CameraFormat> wanted =
      m_activeFormat ? m_activeFormat : m_formats.empty() ? std::nullopt : std::optional<CameraFormat>(m_formats.front());
  const bool changed = wanted != m_streamFormat || m_minDuration != m_streamDuration;
  if (!changed) return;
  if (m_consumers.size() > 1) {
    if (!m_waitingChangeLogged)
      qlog(QStringLiteral("📹 CameraDevice: %1 streams for another session; the new format waits until it stops.")
               .arg(m_localizedName));
    m_waitingChangeLogged = true;
    return;
  }
  stopStreamLocked();
  PlatformError error;
  if (!startStreamLocked(&error)) fail(error);
}

std::optional<CameraFormat> CameraDevice::activeFormat() const {
  QMutexLocker lock(&m_mutex);
  return m_activeFormat;
}

void CameraDevice::setActiveFormat(const CameraFormat& format) {
  QMutexLocker lock(&m_mutex);
  m_activeFormat = format;
}

MediaTime CameraDevice::activeMinFrameDuration() const {
  QMutexLocker lock(&m_mutex);
  return m_minDuration;
}

MediaTime CameraDevice::activeMaxFrameDuration() const {
  QMutexLocker lock(&m_mutex);
  return m_maxDuration;
}

void CameraDevice::setActiveMinFrameDuration(MediaTime duration) {
  QMutexLocker lock(&m_mutex);
  m_minDuration = duration;
}

void CameraDevice::setActiveMaxFrameDuration(MediaTime duration) {
  QMutexLocker lock(&m_mutex);
  m_maxDuration = duration;
}

CameraDevice::Token CameraDevice::addConsumer(SerialQueue* queue, FrameHandler onFrame, ErrorHandler onError,
                                              PlatformError* error) {
  QMutexLocker lock(&m_mutex);
  if (!m_connected) {
    if (error) *error = CameraDeviceErrors::fromErrno(ENODEV, m_localizedName);
    return 0;
  }
  auto consumer = std::make_shared<Consumer>();
  consumer->token = m_nextToken++;
  consumer->queue = queue;
  consumer->onFrame = std::move(onFrame);
  consumer->onError = std::move(onError);
  m_consumers.push_back(consumer);
  {
    QMutexLocker fan(&m_fanOutMutex);
    m_fanOut = m_consumers;
  }
  if (!liveLocked()) stopStreamLocked();
  if (!liveLocked() && !startStreamLocked(error)) {
    removeConsumer(consumer->token);
    return 0;
  }
  return consumer->token;
}

void CameraDevice::removeConsumer(Token token) {
  QMutexLocker lock(&m_mutex);
  for (auto it = m_consumers.begin(); it != m_consumers.end(); ++it) {
    if ((*it)->token != token) continue;
    (*it)->active = false;
    m_consumers.erase(it);
    break;
  }
  {
    QMutexLocker fan(&m_fanOutMutex);
    m_fanOut = m_consumers;
  }
  if (m_consumers.empty()) stopStreamLocked();
}

bool CameraDevice::isStreaming() const {
  QMutexLocker lock(&m_mutex);
  return liveLocked();
}

int CameraDevice::consumerCount() const {
  QMutexLocker lock(&m_mutex);
  return int(m_consumers.size());
}

QSize CameraDevice::deliveredSize() const {
  QMutexLocker lock(&m_mutex);
  return liveLocked() ? m_deliveredSize : QSize();
}

void CameraDevice::markDisconnected() {
  QMutexLocker lock(&m_mutex);
  if (!m_connected) return;
  m_connected = false;
  const bool wasStreaming = liveLocked();
  stopStreamLocked();
  if (wasStreaming || !m_consumers.empty()) {
    const PlatformError error = CameraDeviceErrors::fromErrno(ENODEV, m_localizedName);
    for (const auto& consumer : m_consumers) consumer->postError(error, consumer);
  }
}

bool CameraDevice::startStreamLocked(PlatformError* error) {
  if (m_formats.empty() && !m_activeFormat) {
    if (error) *error = CameraDeviceErrors::fromErrno(ENODEV, m_localizedName);
    return false;
  }
  const CameraFormat format = m_activeFormat.value_or(m_formats.front());
  QSize delivered;
  const bool started = m_backend->start(
      format, m_minDuration, [this](const VideoSampleBuffer& frame) { deliver(frame); },
      [this](const PlatformError& e) { fail(e); }, &delivered, error);
  if (!started) return false;
  m_streaming = true;
  m_streamFailed = false;
  m_waitingChangeLogged = false;
  m_streamFormat = format;
  m_streamDuration = m_minDuration;
  m_deliveredSize = delivered;
  return true;
}

void CameraDevice::stopStreamLocked() {
  m_backend->stop();  // also joins a reader that ended by itself after an error
  m_streaming = false;
  m_streamFailed = false;
  m_streamFormat.reset();
  m_deliveredSize = QSize();
}

void CameraDevice::deliver(const VideoSampleBuffer& frame) {
  std::vector<std::shared_ptr<Consumer>> targets;
  {
    QMutexLocker fan(&m_fanOutMutex);
    targets = m_fanOut;
  }
  for (const auto& consumer : targets)
    if (consumer->active) consumer->post(frame, consumer);
}

void CameraDevice::fail(const PlatformError& error) {
  // Runs on the reader thread, which ends after this call; the stream is then over. Never take
  // the configuration lock here: a configuration may be waiting for this very thread to end.
  std::vector<std::shared_ptr<Consumer>> targets;
  {
    QMutexLocker fan(&m_fanOutMutex);
    targets = m_fanOut;
  }
  qlog(QStringLiteral("⚠️ CameraDevice: %1 stopped streaming: %2").arg(m_localizedName, error.localizedDescription));
  m_streamFailed = true;
  for (const auto& consumer : targets)
    if (consumer->active) consumer->postError(error, consumer);
}
