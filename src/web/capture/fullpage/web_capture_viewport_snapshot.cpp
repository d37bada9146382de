// Snapshots: the web view's visible area once the screen has caught up with the page, several
// of one viewport keeping the last, and the whole document in one image by making the view as
// large as the document behind its layout host's still picture.

#include "web/capture/web_capture_snapshot_service.h"

#include "platform/foundation/log.h"
#include "platform/web/web_frame_memory.h"
#include "platform/web/web_view_snapshot.h"
#include "web/capture/fullpage/web_capture_capture_preparation.h"
#include "web/capture/views/web_capture_web_view_layout_host.h"
#include "web/capture/web_capture_capture_options.h"

#include <QWebEngineView>
#include <cmath>
#include <limits>
#include <memory>

namespace {

using WebCapturePageMeasurement::decimalText;

constexpr double kFullDocumentMaxHeight = 32000;

void fullDocumentLog(bool enabled, const QString& text) {
  if (enabled) qlog(QStringLiteral("Quillora WebCapture: ") + text);
}

QString snapshotSizeText(const QImage& image) {
  if (image.isNull()) return QStringLiteral("unknown");
  return QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
}

// width × scale times height × scale, each rounded half away from zero; the largest value when
// either is no finite number or the product does not fit.
qint64 estimatedDevicePixels(double width, double height, double scale) {
  constexpr qint64 kLargest = std::numeric_limits<qint64>::max();
  const double w = std::round(width * scale);
  const double h = std::round(height * scale);
  if (!std::isfinite(w) || !std::isfinite(h) || w < 0 || h < 0 || w >= 9.2e18 || h >= 9.2e18) return kLargest;
  const qint64 wi = qint64(w);
  const qint64 hi = qint64(h);
  qint64 product = 0;
  if (__builtin_mul_overflow(wi, hi, &product)) return kLargest;
  return product;
}

// Made outside the coroutine: g++ 12 destroys a lambda written inside a co_await operand twice.
WebCaptureAwait::Callback<WebViewSnapshotResult> viewSnapshot(QPointer<QWebEngineView> view, bool afterResize,
                                                              Scheduler& scheduler,
                                                              QPointer<WebViewFrameWatch> drawnSince) {
  return WebCaptureAwait::Callback<WebViewSnapshotResult>(
      [view, afterResize, &scheduler, drawnSince](std::function<void(WebViewSnapshotResult)> done) {
        snapshotWebViewAfterScreenUpdates(view.data(), afterResize,
                                          [done = std::move(done)](const WebViewSnapshotResult& r) { done(r); },
                                          scheduler, drawnSince);
      });
}

WebCaptureAwait::Callback<bool> warmedHeap(qint64 bytes, Scheduler& scheduler) {
  return WebCaptureAwait::Callback<bool>([bytes, &scheduler](std::function<void(bool)> done) {
    WebFrameMemory::warmInterfaceHeap(bytes, [done = std::move(done)] { done(true); }, scheduler);
  });
}

}  // namespace

WebCaptureTask<WebCaptureDone> WebCaptureSnapshotService::prepareViewToGrow(QWebEngineView* view, QSize size) {
  if (!view) co_return WebCaptureDone{};
  const qreal ratio = view->devicePixelRatioF();
  const bool grows = qint64(size.width()) * size.height() > qint64(view->width()) * view->height();
  // A page frame and a scene picture of the new size, and some room.
  const qint64 bytes = grows ? qint64(2.0 * 4 * ratio * ratio * size.width() * size.height()) + (qint64(1) << 20) : 0;
  co_await warmedHeap(bytes, m_scheduler);
  co_return WebCaptureDone{};
}

WebCaptureTask<QImage> WebCaptureSnapshotService::takeViewportSnapshot(QWebEngineView* view) {
  co_return co_await snapshotView(view, false);
}

WebCaptureTask<QImage> WebCaptureSnapshotService::snapshotView(QWebEngineView* view, bool afterResize) {
  if (!view) co_return WebCaptureError::tabNotFound(QUuid());
  if (!(view->width() > 0) || !(view->height() > 0)) {
    co_return WebCaptureError::snapshotFailed(QStringLiteral("Web view has no visible area."));
  }
  QPointer<QWebEngineView> guard(view);
  const WebViewSnapshotResult result =
      co_await viewSnapshot(guard, afterResize, m_scheduler, m_framesSinceScroll.value(guard.data()));
  switch (result.status) {
    case WebViewSnapshotResult::Status::image:
      co_return result.image;
    case WebViewSnapshotResult::Status::failed:
      co_return WebCaptureError::snapshotFailed(result.message);
    case WebViewSnapshotResult::Status::pageStopped:
      co_return WebCaptureError::pageStopped();
    case WebViewSnapshotResult::Status::viewGone:
      break;
  }
  co_return WebCaptureError::tabNotFound(QUuid());
}

WebCaptureTask<QImage> WebCaptureSnapshotService::takeRepeatedViewportSnapshot(QWebEngineView* view, bool diagnostics,
                                                                               int sampleCount, int tileIndex,
                                                                               WebCaptureCancellationToken cancel) {
  QPointer<QWebEngineView> guard(view);
  WebCaptureStep<QImage> first = co_await takeViewportSnapshot(guard);
  if (!first.ok() || sampleCount < 2) co_return first;
  QString previousSize = snapshotSizeText(first.value());
  for (int sample = 2;; ++sample) {
    co_await WebCaptureAwait::pause(m_scheduler, 16);
    if (cancel.isCancelled()) co_return WebCaptureCancelled{};
    WebCaptureStep<QImage> next = co_await takeViewportSnapshot(guard);
    if (!next.ok()) co_return next.failure();
    const QString currentSize = snapshotSizeText(next.value());
    if (diagnostics) {
      qlog(QStringLiteral("Quillora WebCapture: repeat-sample tile=%1 sample=%2 previousSize=%3 currentSize=%4")
               .arg(tileIndex)
               .arg(sample)
               .arg(previousSize, currentSize));
    }
    if (sample >= sampleCount) co_return next;
    previousSize = currentSize;
  }
}

WebCaptureTask<std::optional<QImage>> WebCaptureSnapshotService::takeFullDocumentSnapshot(
    QWebEngineView* view, WebCaptureCaptureOptions options, double width, double height,
    WebCaptureCancellationToken cancel) {
  using Result = std::optional<QImage>;
  const bool diagnostics = options.diagnosticsEnabled;
  QPointer<QWebEngineView> guard(view);

  const WebCaptureStep<WebCaptureViewportMetrics> metrics = co_await evaluateViewportMetrics(guard);
  if (metrics.isCancelled()) co_return WebCaptureCancelled{};
  if (!metrics.ok()) {
    fullDocumentLog(diagnostics, QStringLiteral("full-document-resize failed error=") + metrics.error().description());
    co_return Result();
  }
  const double scale = WebCapturePageMeasurement::deviceScale(metrics.value().devicePixelRatio, guard);
  const qint64 estimate = estimatedDevicePixels(width, height, scale);
  if (!std::isfinite(height) || height > kFullDocumentMaxHeight || estimate > kSnapshotFramePixels) {
    fullDocumentLog(diagnostics, QStringLiteral("full-document-resize skipped height=%1 estimatedPixels=%2")
                                     .arg(decimalText(height))
                                     .arg(estimate));
    co_return Result();
  }
  WebCaptureWebViewLayoutHost* hostPointer = WebCaptureWebViewLayoutHost::of(guard);
  if (!hostPointer) {
    fullDocumentLog(diagnostics, QStringLiteral("full-document-resize skipped layout-host-missing"));
    co_return Result();
  }
  QPointer<WebCaptureWebViewLayoutHost> host(hostPointer);
  if (!(host->width() > 1) || !(host->height() > 1)) {
    fullDocumentLog(diagnostics, QStringLiteral("full-document-resize skipped layout-host-zero"));
    co_return Result();
  }
  const double startY = metrics.value().scrollY;
  const QSizeF target(std::max(double(host->width()), width), std::max(double(host->height()), height));
  host->coverWithStill();
  co_await prepareViewToGrow(guard, QSize(int(std::ceil(target.width())), int(std::ceil(target.height()))));
  if (!host || !guard || !host->beginSnapshotView(QSize(int(std::ceil(target.width())), int(std::ceil(target.height()))))) {
    if (host) host->endSnapshotView();
    fullDocumentLog(diagnostics, QStringLiteral("full-document-resize skipped layout-host-begin-failed"));
    co_return Result();
  }
  fullDocumentLog(diagnostics, QStringLiteral("full-document-resize begin size=(%1, %2)")
                                   .arg(decimalText(target.width()), decimalText(target.height())));

  // From here on the view is enlarged and goes back on every way out.
  std::optional<WebCaptureFailure> failure;
  std::optional<QImage> image;
  {
    WebCaptureVoidStep step = co_await scrollTo(0, scale, guard, cancel);
    if (step.ok()) {
      step = co_await waitForRenderSettle(guard, options, QStringLiteral("full-document-resize"), 8, true, 0, scale,
                                          cancel);
    }
    if (step.ok()) step = co_await WebCaptureCapturePreparation(m_settings).prepare(guard, true);
    if (step.ok()) {
      WebCaptureStep<QImage> snapshot = co_await snapshotView(guard, true);
      if (snapshot.ok()) image = snapshot.value();
      else step = snapshot.failure();
    }
    if (step.ok()) {
      if (host) host->endSnapshotView();
      step = co_await scrollTo(startY, scale, guard, cancel);
    }
    if (step.ok()) {
      step = co_await waitForRenderSettle(guard, options, QStringLiteral("full-document-restore"), 8, true, startY,
                                          scale, cancel);
    }
    if (!step.ok()) failure = step.failure();
  }
  if (failure) {
    if (host) host->endSnapshotView();
    co_await scrollTo(startY, scale, guard, WebCaptureCancellationToken());
    const QString message = failure->isCancelled() ? QStringLiteral("cancelled") : failure->error().description();
    fullDocumentLog(diagnostics, QStringLiteral("full-document-resize failed error=") + message);
    if (failure->isCancelled()) co_return WebCaptureCancelled{};
    if (!failure->isCancelled() && failure->error().kind() == WebCaptureError::Kind::pageStopped) co_return *failure;
    co_return Result();
  }
  fullDocumentLog(diagnostics, QStringLiteral("full-document-resize success"));
  if (host) host->endSnapshotView();
  co_return image;
}
