#include "recording/engine/sck/pip/camera_pip_compositor_service.h"

#include "recording/engine/sck/pip/camera_pip_core.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "settings/store/app_settings.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

bool compositorOnMainThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

// The camera frame scaled to the PiP size; one scaler and one scratch buffer per compositing
// thread, since a scaler cannot serve two threads at once.
struct PiPScaler {
  SwsContext* context = nullptr;
  std::vector<uint8_t> pixels;
  ~PiPScaler() { sws_freeContext(context); }

  const uint8_t* scale(const PixelBuffer& camera, int width, int height) {
    context = sws_getCachedContext(context, camera.width(), camera.height(), AV_PIX_FMT_BGRA, width, height,
                                   AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!context) return nullptr;
    pixels.resize(size_t(width) * size_t(height) * 4);
    const uint8_t* src[4] = {camera.data(0), nullptr, nullptr, nullptr};
    const int srcStride[4] = {camera.bytesPerRow(0), 0, 0, 0};
    uint8_t* dst[4] = {pixels.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {width * 4, 0, 0, 0};
    if (sws_scale(context, src, srcStride, 0, camera.height(), dst, dstStride) != height) return nullptr;
    return pixels.data();
  }
};

QString compositorRadiusText(double radius) { return QString::number(radius, 'g', 6); }

}  // namespace

CameraPiPCompositorService::CameraPiPCompositorService(AppSettings& settings, NotificationCenter& center)
    : m_settings(settings), m_center(center), m_compositorQueue(std::make_unique<QThreadPool>()) {
  m_compositorQueue->setObjectName(QStringLiteral("com.quillora.camera.pip.compositor"));
  m_compositorQueue->setMaxThreadCount(2);
  refreshSettings();
  for (const QString& name : {QStringLiteral("CameraSettingsChanged"), QStringLiteral("AppCoreCameraChanged"),
                              QStringLiteral("RecordingEngineChanged"), QStringLiteral("RecordingConfigChanged"),
                              CameraPiPCore::kLayoutChangedNotification})
    m_observers.push_back(m_center.addObserver(name, [this](const Notification&) { updateSettings(); }));
}

CameraPiPCompositorService::~CameraPiPCompositorService() {
  for (NotificationCenter::Token token : m_observers) m_center.removeObserver(token);
  m_alive->store(false);
  m_compositorQueue->waitForDone();
}

CameraPiPCompositorService& CameraPiPCompositorService::shared() {
  // Lives for the whole process, like the settings it observes.
  static CameraPiPCompositorService* service =
      new CameraPiPCompositorService(AppSettings::shared(), NotificationCenter::defaultCenter());
  return *service;
}

void CameraPiPCompositorService::updateSettings() {
  std::weak_ptr<std::atomic<bool>> alive = m_alive;
  Scheduler::main().async([this, alive] {
    const auto flag = alive.lock();
    if (flag && flag->load()) refreshSettings();
  });
}

void CameraPiPCompositorService::refreshSettings() {
  if (!compositorOnMainThread() && QCoreApplication::instance()) return updateSettings();
  const CameraPiPCore::Snapshot layout = CameraPiPCore::currentLayout(m_settings);
  Cache cache;
  cache.mirror = layout.mirrorEnabled;
  cache.pipWidth = layout.pipWidth;
  cache.pipHeight = layout.pipHeight;
  cache.normalizedX = layout.normalizedX;
  cache.normalizedY = layout.normalizedY;
  cache.mobilityCoreCameraEnabled = m_settings.cameraEnabled();
  cache.appCoreCameraEnabled = m_settings.appCoreCameraEnabled();
  cache.engine = m_settings.recordingEngine();
  {
    QMutexLocker locker(&m_settingsLock);
    m_cache = cache;
  }
  qlog(QStringLiteral("📹 CameraPiPCompositor: Settings updated - Engine: %1, position: (%2, %3)")
           .arg(cache.engine, QString::number(cache.normalizedX, 'f', 2), QString::number(cache.normalizedY, 'f', 2)));
}

bool CameraPiPCompositorService::isCameraEnabledForCurrentEngine() const {
  QMutexLocker locker(&m_settingsLock);
  if (m_cache.engine == QLatin1String("sc")) return m_cache.mobilityCoreCameraEnabled;
  if (m_cache.engine == QLatin1String("appcore")) return m_cache.appCoreCameraEnabled;
  return false;
}

void CameraPiPCompositorService::setBubbleDisplay(quint32 displayID) {
  if (m_bubbleDisplay.exchange(qint64(displayID)) != qint64(displayID))
    qlog(QStringLiteral("📹 CameraPiPCompositor: the bubble is on display %1; an all-displays recording's inset goes "
                        "into its file")
             .arg(displayID));
}

bool CameraPiPCompositorService::insetGoesTo(std::optional<quint32> fileDisplay) const {
  const qint64 bubble = m_bubbleDisplay.load();
  return !fileDisplay || bubble == kNoDisplay || bubble == qint64(*fileDisplay);
}

CameraPiPCompositorService::Placement CameraPiPCompositorService::place(int frameWidth, int frameHeight, double pipWidth,
                                                                        double pipHeight, double normalizedX,
                                                                        double normalizedY) {
  const QRectF yUp = CameraPiPCore::placement(QRectF(0, 0, frameWidth, frameHeight), QSizeF(pipWidth, pipHeight),
                                              normalizedX, normalizedY);
  const QRectF rows = CameraPiPCore::toRows(yUp, frameHeight);
  Placement p;
  p.x = int(std::lround(rows.x()));
  p.y = int(std::lround(rows.y()));
  p.width = int(std::lround(pipWidth));
  p.height = int(std::lround(pipHeight));
  return p;
}

double CameraPiPCompositorService::cornerRadiusFor(const RadiusKey& key, double pipWidth, double pipHeight) {
  // Keyed on the PiP size as well as the frame's: a new size preset gets its own radius.
  {
    QMutexLocker locker(&m_settingsLock);
    if (m_radiusKey == key && m_cachedCornerRadius > 0) return m_cachedCornerRadius;
  }
  const double radius = CameraPiPCore::cornerRadius(pipWidth, pipHeight);
  QMutexLocker locker(&m_settingsLock);
  m_radiusKey = key;
  m_cachedCornerRadius = radius;
  return radius;
}

std::shared_ptr<const CameraPiPCompositorService::Mask> CameraPiPCompositorService::maskFor(int width, int height,
                                                                                           double radius) {
  radius = std::min(radius, std::min(width, height) * 0.5);
  {
    QMutexLocker locker(&m_settingsLock);
    if (m_mask && m_mask->width == width && m_mask->height == height && m_mask->radius == radius) return m_mask;
  }
  auto mask = std::make_shared<Mask>();
  mask->width = width;
  mask->height = height;
  mask->radius = radius;
  mask->alpha.assign(size_t(width) * size_t(height), 255);
  // Coverage of each pixel by the rounded rectangle, antialiased over one pixel at the corners.
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double px = x + 0.5;
      const double py = y + 0.5;
      const double cx = std::clamp(px, radius, width - radius);
      const double cy = std::clamp(py, radius, height - radius);
      const double dx = px - cx;
      const double dy = py - cy;
      if (dx == 0 && dy == 0) continue;
      const double coverage = std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5, 0.0, 1.0);
      mask->alpha[size_t(y) * size_t(width) + size_t(x)] = uint8_t(std::lround(coverage * 255));
    }
  }
  QMutexLocker locker(&m_settingsLock);
  m_mask = mask;
  return mask;
}

PixelBuffer CameraPiPCompositorService::outputBuffer(int width, int height) {
  QMutexLocker locker(&m_poolLock);
  if (!m_pool || m_pool->width() != width || m_pool->height() != height) {
    // Enough for the frames a writer may still hold in its queue (32) and those being composited.
    m_pool = std::make_unique<PixelBufferPool>(width, height, PixelBuffer::Format::bgra, 40);
    qlog(QStringLiteral("📹 CameraPiPCompositor: Created new pixel buffer pool (%1x%2)").arg(width).arg(height));
  }
  PixelBuffer buffer = m_pool->create();
  if (buffer.isNull())
    qlog(QStringLiteral("⚠️ CameraPiPCompositor: Failed to get buffer from pool (status: all %1 buffers in use)")
             .arg(m_pool->allocatedCount()));
  return buffer;
}

void CameraPiPCompositorService::compositeAsync(const PixelBuffer& screen, const PixelBuffer& camera, int width,
                                                int height, Completion done) {
  std::weak_ptr<std::atomic<bool>> alive = m_alive;
  m_compositorQueue->start([this, alive, screen, camera, width, height, done] {
    const auto flag = alive.lock();
    done(flag && flag->load() ? composite(screen, camera, width, height) : std::nullopt);
  });
}

void CameraPiPCompositorService::waitForIdle() { m_compositorQueue->waitForDone(); }

std::optional<PixelBuffer> CameraPiPCompositorService::composite(const PixelBuffer& screen, const PixelBuffer& camera,
                                                                 int width, int height) {
  if (camera.isNull() || camera.width() <= 0 || camera.height() <= 0 || camera.format() != PixelBuffer::Format::bgra)
    return std::nullopt;
  if (screen.isNull() || screen.format() != PixelBuffer::Format::bgra || screen.width() != width ||
      screen.height() != height || width < 1 || height < 1)
    return std::nullopt;
  Cache cache;
  {
    QMutexLocker locker(&m_settingsLock);
    cache = m_cache;
  }
  const Placement rect = place(width, height, cache.pipWidth, cache.pipHeight, cache.normalizedX, cache.normalizedY);
  if (rect.width < 1 || rect.height < 1) return std::nullopt;
  const double radius =
      cornerRadiusFor({width, height, rect.width, rect.height}, cache.pipWidth, cache.pipHeight);
  const double maskRadius = std::min(std::min(cache.pipWidth, cache.pipHeight) * 0.5, radius);

  thread_local PiPScaler scaler;
  const uint8_t* scaled = scaler.scale(camera, rect.width, rect.height);
  if (!scaled) return std::nullopt;
  const std::shared_ptr<const Mask> mask = maskRadius > 0 ? maskFor(rect.width, rect.height, maskRadius) : nullptr;

  PixelBuffer out = outputBuffer(width, height);
  if (out.isNull()) return std::nullopt;
  const size_t rowBytes = size_t(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(out.data(0) + size_t(y) * size_t(out.bytesPerRow(0)), screen.data(0) + size_t(y) * size_t(screen.bytesPerRow(0)),
                rowBytes);

  // Only the part of the PiP inside the frame is drawn (a frame narrower than the PiP cuts it).
  const int firstRow = std::max(0, rect.y);
  const int lastRow = std::min(height, rect.y + rect.height);
  const int firstCol = std::max(0, rect.x);
  const int lastCol = std::min(width, rect.x + rect.width);
  for (int y = firstRow; y < lastRow; ++y) {
    const int my = y - rect.y;
    const uint8_t* cameraRow = scaled + size_t(my) * size_t(rect.width) * 4;
    const uint8_t* maskRow = mask ? mask->alpha.data() + size_t(my) * size_t(rect.width) : nullptr;
    uint8_t* outRow = out.data(0) + size_t(y) * size_t(out.bytesPerRow(0));
    for (int x = firstCol; x < lastCol; ++x) {
      const int mx = x - rect.x;
      const int a = maskRow ? maskRow[mx] : 255;
      if (a == 0) continue;
      const uint8_t* c = cameraRow + size_t(cache.mirror ? rect.width - 1 - mx : mx) * 4;
      uint8_t* o = outRow + size_t(x) * 4;
      if (a == 255) {
        o[0] = c[0];
        o[1] = c[1];
        o[2] = c[2];
      } else {
        for (int k = 0; k < 3; ++k) o[k] = uint8_t((c[k] * a + o[k] * (255 - a) + 127) / 255);
      }
      o[3] = 255;
    }
  }

  bool log = false;
  qint64 count = 0;
  {
    QMutexLocker locker(&m_settingsLock);
    count = ++m_compositeCount;
    if (count == 1 || count - m_lastLoggedCount >= 300) {
      m_lastLoggedCount = count;
      log = true;
    }
  }
  if (log)
    qlog(QStringLiteral("📹 CameraPiPCompositor: Frame %1 - PiP: %2×%3, cornerRadius: %4px (proportional)")
             .arg(count)
             .arg(rect.width)
             .arg(rect.height)
             .arg(compositorRadiusText(maskRadius)));
  return out;
}
