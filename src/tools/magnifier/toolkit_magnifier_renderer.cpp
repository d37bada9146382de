#include "tools/magnifier/toolkit_magnifier_renderer.h"

#include "platform/foundation/scheduler.h"
#include "tools/magnifier/toolkit_magnifier_capture.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

ToolkitMagnifierRenderer::ToolkitMagnifierRenderer(Scheduler& scheduler, Grab grab,
                                                   std::function<void()> dropContentCache, QObject* parent)
    : QObject(parent),
      m_scheduler(scheduler),
      m_grab(grab ? std::move(grab) : Grab(&ToolkitMagnifierCapture::capture)),
      m_dropContentCache(dropContentCache ? std::move(dropContentCache)
                                          : std::function<void()>(&ToolkitMagnifierCapture::dropContentCache)) {
  m_timer.setTimerType(Qt::PreciseTimer);
  m_timer.setSingleShot(true);
  connect(&m_timer, &QTimer::timeout, this, &ToolkitMagnifierRenderer::timerFired);
}

void ToolkitMagnifierRenderer::setTickInterval(double intervalMs) { m_intervalMs = std::max(1.0, intervalMs); }

void ToolkitMagnifierRenderer::timerFired() {
  if (!m_running) return;
  ++m_ticks;
  const double due = m_ticks * m_intervalMs - double(m_clock.elapsed());
  if (due < -m_intervalMs) m_ticks = qint64(double(m_clock.elapsed()) / m_intervalMs);  // fell behind: skip
  m_timer.start(std::max(0, int(std::lround((m_ticks + 1) * m_intervalMs - double(m_clock.elapsed())))));
  tick();
}

double ToolkitMagnifierRenderer::effectiveZoom(double zoomLevel) {
  if (std::isnan(zoomLevel) || zoomLevel >= 5.0) return 5.0;
  return zoomLevel >= 1.5 ? zoomLevel : 1.5;
}

QSizeF ToolkitMagnifierRenderer::sourceSize(const ToolkitMagnifierRenderRequest& request) {
  const double zoom = effectiveZoom(request.zoomLevel);
  return {std::max(12.0, request.lensSize.width() / zoom), std::max(12.0, request.lensSize.height() / zoom)};
}

bool ToolkitMagnifierRenderer::mayReuse(const ToolkitMagnifierRenderRequest& last,
                                        const ToolkitMagnifierRenderRequest& next) {
  const QPointF d = next.center - last.center;
  return d.x() * d.x() + d.y() * d.y() < 0.25 && std::abs(next.zoomLevel - last.zoomLevel) < 0.001 &&
         std::abs(next.lensSize.width() - last.lensSize.width()) < 0.5 &&
         std::abs(next.lensSize.height() - last.lensSize.height()) < 0.5 && next.displayID == last.displayID;
}

void ToolkitMagnifierRenderer::start() {
  stop();
  m_running = true;
  m_ticks = 0;
  m_clock.start();
  m_timer.start(int(std::lround(m_intervalMs)));
}

void ToolkitMagnifierRenderer::stop() {
  m_running = false;
  m_timer.stop();
  m_inFlight = false;
  m_lastRequest.reset();
  m_lastImage = QImage();
  m_activeRefreshUntilMs.reset();
  m_pendingTickAfterInFlight = false;
  m_contentEpoch = 0;
  if (m_dropContentCache) m_dropContentCache();
}

bool ToolkitMagnifierRenderer::activelyRefreshing() {
  if (!m_activeRefreshUntilMs) return false;
  if (*m_activeRefreshUntilMs > m_scheduler.monotonicMs()) return true;
  m_activeRefreshUntilMs.reset();
  return false;
}

void ToolkitMagnifierRenderer::tick() {
  if (!requestProvider) return;
  const std::optional<ToolkitMagnifierRenderRequest> request = requestProvider();
  if (!request) return;
  if (m_inFlight) {
    if (activelyRefreshing()) m_pendingTickAfterInFlight = true;
    return;
  }
  // A lens that follows the pointer stays live while the pointer rests (a playing video under it
  // keeps moving); only a frozen lens shows its last picture again.
  const bool reuse = request->frozen && !activelyRefreshing() && m_lastRequest && mayReuse(*m_lastRequest, *request);
  if (reuse && !m_lastImage.isNull()) {
    if (frameHandler) frameHandler(m_lastImage);
    return;
  }
  m_inFlight = true;
  const qint64 epoch = m_contentEpoch;
  QPointer<ToolkitMagnifierRenderer> self(this);
  const ToolkitMagnifierRenderRequest accepted = *request;
  m_grab(accepted, [self, epoch, accepted](const QImage& image) {
    if (self) self->complete(epoch, accepted, image);
  });
}

void ToolkitMagnifierRenderer::complete(qint64 epoch, const ToolkitMagnifierRenderRequest& request, const QImage& image) {
  m_inFlight = false;
  const bool owed = m_pendingTickAfterInFlight;
  m_pendingTickAfterInFlight = false;
  if (epoch != m_contentEpoch) {
    tick();  // invalidated while it ran: grab anew
    return;
  }
  m_lastRequest = request;
  m_lastImage = image;
  if (frameHandler) frameHandler(image);
  if (owed) tick();
}

void ToolkitMagnifierRenderer::noteContentActivity(double seconds) {
  const qint64 until = m_scheduler.monotonicMs() + qint64(std::lround(std::max(seconds, 0.0) * 1000));
  m_activeRefreshUntilMs = m_activeRefreshUntilMs ? std::max(*m_activeRefreshUntilMs, until) : until;
  if (m_inFlight)
    m_pendingTickAfterInFlight = true;
  else
    tick();
}

void ToolkitMagnifierRenderer::invalidateContent() {
  ++m_contentEpoch;
  m_lastRequest.reset();
  if (m_dropContentCache) m_dropContentCache();
}
