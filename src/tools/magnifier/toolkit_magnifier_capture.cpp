#include "tools/magnifier/toolkit_magnifier_capture.h"

#include "platform/capture/capture_exclusion_registry.h"
#include "platform/capture/randr_monitors.h"
#include "platform/capture/still_capture_worker.h"
#include "platform/capture/x11_region_composer.h"
#include "platform/capture/xcb_still_capture.h"
#include "platform/foundation/scheduler.h"
#include "recording/overlays/pixel_aligned_capture_rect.h"
#include "tools/magnifier/toolkit_magnifier_desktop_still.h"
#include "tools/magnifier/toolkit_magnifier_renderer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace {

std::atomic<bool> g_monitorsStale{true};

// Touched only by jobs on the still-capture worker, which run one at a time.
struct MagnifierWorkerSide {
  std::vector<RandrMonitor> monitors;
  QElapsedTimer monitorsAge;
  std::unique_ptr<X11RegionComposer> composer;
};

MagnifierWorkerSide& workerSide() {
  static MagnifierWorkerSide side;
  return side;
}

const std::vector<RandrMonitor>& currentMonitors(XcbStillCapture& capture) {
  MagnifierWorkerSide& side = workerSide();
  if (g_monitorsStale.exchange(false) || !side.monitorsAge.isValid() || side.monitorsAge.elapsed() >= 1000) {
    side.monitors = capture.monitors();
    side.monitorsAge.start();
  }
  return side.monitors;
}

X11RegionComposer& composer() {
  MagnifierWorkerSide& side = workerSide();
  if (!side.composer || !side.composer->isConnected()) side.composer = std::make_unique<X11RegionComposer>();
  return *side.composer;
}

std::optional<double> scaleOfScreenAt(const QRectF& frame) {
  if (!qGuiApp) return std::nullopt;
  for (QScreen* screen : QGuiApplication::screens())
    if (QRectF(screen->geometry()) == frame) return screen->devicePixelRatio();
  return std::nullopt;
}

// The lens's region (display-local device pixels) from the desktop's still of the display; a still
// of another size (a scaled display) is read at its own scale. What lies off the display is black,
// as the X server gives it.
QImage cutFromDesktopStill(quint32 displayID, const QSize& displayPixels, const QRect& region,
                           const std::shared_ptr<const PortalRequest::Withdrawal>& opening) {
  const QImage still = ToolkitMagnifierDesktopStill::display(displayID, opening);
  if (still.isNull() || displayPixels.isEmpty()) return {};
  const double sx = double(still.width()) / displayPixels.width(), sy = double(still.height()) / displayPixels.height();
  const QRect source(qRound(region.x() * sx), qRound(region.y() * sy), qRound(region.width() * sx), qRound(region.height() * sy));
  QImage cut(region.size(), QImage::Format_RGB32);
  cut.fill(Qt::black);
  QPainter painter(&cut);
  painter.drawImage(QRect(QPoint(0, 0), region.size()), still, source);
  return cut;
}

}  // namespace

namespace ToolkitMagnifierCapture {

QRectF displayLocalSourceRect(const ToolkitMagnifierRenderRequest& request) {
  const QSizeF size = ToolkitMagnifierRenderer::sourceSize(request);
  const QPointF origin = request.center - QPointF(size.width() / 2, size.height() / 2);
  return {origin - request.screenFrame.topLeft(), size};
}

void dropContentCache() {
  // The desktop's still stays: it is asked for once per opening of the lens, not per zoom step.
  g_monitorsStale = true;
}

void releaseWindowWatch() {
  StillCaptureWorker::shared().post([](XcbStillCapture&) { workerSide().composer.reset(); });
  ToolkitMagnifierDesktopStill::drop();
}

void capture(const ToolkitMagnifierRenderRequest& request, std::function<void(const QImage&)> completion) {
  const QRectF local = displayLocalSourceRect(request);
  const std::optional<double> scale = scaleOfScreenAt(request.screenFrame);
  QList<quint32> excluded = CaptureExclusionRegistry::shared().windows();
  if (request.exclusionWindowID && *request.exclusionWindowID != 0 && !excluded.contains(*request.exclusionWindowID))
    excluded << *request.exclusionWindowID;
  const quint32 displayID = request.displayID;
  std::shared_ptr<const PortalRequest::Withdrawal> opening =
      ToolkitMagnifierDesktopStill::isUsed() ? ToolkitMagnifierDesktopStill::opening() : nullptr;
  StillCaptureWorker::shared().post([=](XcbStillCapture& capture) {
    QImage image;
    for (const RandrMonitor& monitor : currentMonitors(capture)) {
      if (monitor.displayID != displayID) continue;
      // RandR gives device pixels; the display's points are those over its scale.
      const double pixelsPerPoint = scale.value_or(1.0);
      const QSizeF points(monitor.geometry.width() / pixelsPerPoint, monitor.geometry.height() / pixelsPerPoint);
      const PixelAlignedCaptureRect aligned = pixelAlignedCaptureRect(points, pixelsPerPoint, local);
      image = ToolkitMagnifierDesktopStill::isUsed()
                  ? cutFromDesktopStill(displayID, monitor.geometry.size(), aligned.pixelRect, opening)
                  : composer().compose(aligned.pixelRect.translated(monitor.geometry.topLeft()), excluded);
      if (!image.isNull()) image.setDevicePixelRatio(aligned.scale);
      break;
    }
    if (image.isNull()) g_monitorsStale = true;  // a display that vanished, or came: ask again
    Scheduler::main().async([completion, image] { completion(image); });
  });
}

}  // namespace ToolkitMagnifierCapture
