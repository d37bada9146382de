#include "tools/magnifier/toolkit_magnifier_capture.h"

#include "platform/capture/capture_exclusion_registry.h"
#include "platform/capture/randr_monitors.h"
#include "platform/capture/still_capture_worker.h"
#include "platform/capture/x11_region_composer.h"
#include "platform/capture/xcb_still_capture.h"
#include "platform/foundation/scheduler.h"
#include "recording/overlays/pixel_aligned_capture_rect.h"
#include "tools/magnifier/toolkit_magnifier_renderer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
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

}  // namespace

namespace ToolkitMagnifierCapture {

QRectF displayLocalSourceRect(const ToolkitMagnifierRenderRequest& request) {
  const QSizeF size = ToolkitMagnifierRenderer::sourceSize(request);
  const QPointF origin = request.center - QPointF(size.width() / 2, size.height() / 2);
  return {origin - request.screenFrame.topLeft(), size};
}

void dropContentCache() { g_monitorsStale = true; }

void releaseWindowWatch() {
  StillCaptureWorker::shared().post([](XcbStillCapture&) { workerSide().composer.reset(); });
}

void capture(const ToolkitMagnifierRenderRequest& request, std::function<void(const QImage&)> completion) {
  const QRectF local = displayLocalSourceRect(request);
  const std::optional<double> scale = scaleOfScreenAt(request.screenFrame);
  QList<quint32> excluded = CaptureExclusionRegistry::shared().windows();
  if (request.exclusionWindowID && *request.exclusionWindowID != 0 && !excluded.contains(*request.exclusionWindowID))
    excluded << *request.exclusionWindowID;
  const quint32 displayID = request.displayID;
  StillCaptureWorker::shared().post([=](XcbStillCapture& capture) {
    QImage image;
    for (const RandrMonitor& monitor : currentMonitors(capture)) {
      if (monitor.displayID != displayID) continue;
      // RandR gives device pixels; the display's points are those over its scale.
      const double pixelsPerPoint = scale.value_or(1.0);
      const QSizeF points(monitor.geometry.width() / pixelsPerPoint, monitor.geometry.height() / pixelsPerPoint);
      const PixelAlignedCaptureRect aligned = pixelAlignedCaptureRect(points, pixelsPerPoint, local);
      image = composer().compose(aligned.pixelRect.translated(monitor.geometry.topLeft()), excluded);
      if (!image.isNull()) image.setDevicePixelRatio(aligned.scale);
      break;
    }
    if (image.isNull()) g_monitorsStale = true;  // a display that vanished, or came: ask again
    Scheduler::main().async([completion, image] { completion(image); });
  });
}

}  // namespace ToolkitMagnifierCapture
