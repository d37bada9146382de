// The one entry into a full-page capture: guards, preparation, the wait for the document, the
// choice between one viewport, the enlarged view and the tile loop, the inventory and the
// restore. Once the page has been changed, every way out puts it back.

#include "web/capture/web_capture_snapshot_service.h"

#include "platform/foundation/log.h"
#include "platform/web/web_frame_memory.h"
#include "settings/store/app_settings.h"
#include "web/browser/web_browser_drop_blocking_web_view.h"
#include "web/browser/web_browser_tab_page.h"
#include "web/capture/fullpage/web_capture_capture_preparation.h"
#include "web/capture/views/web_capture_web_view_layout_host.h"
#include "web/capture/web_capture_engine.h"

#include <QWebEngineView>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kReadinessReadings = 30;
constexpr int kReadinessPauseMs = 100;
constexpr double kDriverMaxTileHeight = 32000;

using DriverReadiness = WebCaptureResult<WebCaptureDocumentReadiness>;

// Made outside the coroutine: g++ 12 destroys a lambda written inside a co_await operand twice.
WebCaptureAwait::Callback<DriverReadiness> driverReadiness(QPointer<WebCaptureEngine> engine, QUuid tabID) {
  return WebCaptureAwait::Callback<DriverReadiness>([engine, tabID](std::function<void(DriverReadiness)> done) {
    if (!engine) {
      done(WebCaptureError::tabNotFound(tabID));
      return;
    }
    engine->documentReadiness(tabID, [done = std::move(done)](const DriverReadiness& result) { done(result); });
  });
}

// A page whose renderer ended answers no script: there is nothing to prepare, restore or wait for.
bool rendererStopped(const QWebEngineView* view) {
  const auto* page = view ? qobject_cast<const WebBrowserTabPage*>(view->page()) : nullptr;
  return page && page->isRendererStopped();
}

// The height of the snapshot view the tiles are taken from: one frame of at most
// kSnapshotFramePixels, never shorter than the user's view nor taller than the page.
double snapshotTileHeight(double viewWidth, double visibleHeight, double pageHeight, double scale) {
  const double pixelsPerPointRow = std::max(1.0, viewWidth * scale * scale);
  const double fits = std::floor(double(WebCaptureSnapshotService::kSnapshotFramePixels) / pixelsPerPointRow);
  return std::max(visibleHeight, std::min(fits, std::ceil(pageHeight)));
}

bool documentIsReady(const WebCaptureDocumentReadiness& readiness) {
  return readiness.readyState == QLatin1String("complete") && readiness.scrollWidth > 0 && readiness.scrollHeight > 0;
}

}  // namespace

WebCaptureSnapshotService::~WebCaptureSnapshotService() { dropFrameWatches(); }

void WebCaptureSnapshotService::deleteWhenIdle() {
  engine = nullptr;
  m_deletesWhenIdle = true;
  if (capturingTabIDs.isEmpty()) m_scheduler.async([this] { delete this; });
}

void WebCaptureSnapshotService::finishCapture(const QUuid& tabID, bool marksTabCapturing) {
  capturingTabIDs.remove(tabID);
  if (capturingTabIDs.isEmpty()) {
    dropFrameWatches();
    WebFrameMemory::releaseFreeMemory();
  }
  if (marksTabCapturing && engine) engine->setCapturing(false, tabID);
  if (m_deletesWhenIdle && capturingTabIDs.isEmpty()) m_scheduler.async([this] { delete this; });
}

WebCaptureTask<WebCaptureFullPageCaptureProduct> WebCaptureSnapshotService::captureFullPage(
    QUuid tabID, std::optional<double> pageWidthOverride, std::optional<double> pageHeightOverride,
    std::optional<double> restoreScrollY, bool marksTabCapturing, WebCaptureCancellationToken cancel) {
  if (!engine) co_return WebCaptureError::tabNotFound(tabID);
  QPointer<QWebEngineView> view = engine->webView(tabID);
  if (!view) co_return WebCaptureError::tabNotFound(tabID);
  if (capturingTabIDs.contains(tabID) || engine->isCapturing(tabID)) {
    co_return WebCaptureError::captureAlreadyInProgress(tabID);
  }
  if (rendererStopped(view)) co_return WebCaptureError::pageStopped();
  capturingTabIDs.insert(tabID);
  if (marksTabCapturing) engine->setCapturing(true, tabID);
  WebCaptureStep<WebCaptureFullPageCaptureProduct> result =
      co_await runFullPageCapture(tabID, view, pageWidthOverride, pageHeightOverride, restoreScrollY, cancel);
  finishCapture(tabID, marksTabCapturing);
  co_return result;
}

WebCaptureTask<WebCaptureDone> WebCaptureSnapshotService::restoreAfterFailure(QUuid tabID, QWebEngineView* view,
                                                                              std::optional<double> restoreScrollY) {
  QPointer<QWebEngineView> guard(view);
  if (!guard || rendererStopped(guard)) co_return WebCaptureDone{};
  (void)co_await WebCaptureCapturePreparation::evaluateVoid(WebCaptureCapturePreparation::restoreScript(), guard);
  if (restoreScrollY) (void)co_await scrollTab(tabID, *restoreScrollY, WebCaptureCancellationToken());
  co_return WebCaptureDone{};
}

WebCaptureTask<WebCaptureFullPageCaptureProduct> WebCaptureSnapshotService::runFullPageCapture(
    QUuid tabID, QWebEngineView* view, std::optional<double> pageWidthOverride,
    std::optional<double> pageHeightOverride, std::optional<double> restoreScrollY,
    WebCaptureCancellationToken cancel) {
  QPointer<QWebEngineView> guard(view);
  const WebCaptureCaptureOptions options = WebCaptureCaptureOptions::load(m_settings.defaults());
  const bool diagnostics = options.diagnosticsEnabled;

  // From the preparation on, a failure puts the page back before it is handed up; only the
  // scroll position waits until a capture path has moved the page.
  WebCaptureVoidStep step = co_await WebCaptureCapturePreparation(m_settings).prepare(guard, false);
  if (step.ok()) {
    step = co_await WebCaptureCapturePreparation::logPreparationDiagnostics(guard, diagnostics,
                                                                           QStringLiteral("initial-prep"));
  }
  if (step.ok()) {
    // Animations frozen to their ends and the hidden overlays show within two frames.
    step = co_await waitForAnimationFrames(guard, cancel, QString());
    if (step.ok() && cancel.isCancelled()) step = WebCaptureCancelled{};
  }
  if (!step.ok()) {
    (void)co_await restoreAfterFailure(tabID, guard, std::nullopt);
    co_return step.failure();
  }

  std::optional<WebCaptureDocumentReadiness> readiness;
  for (int reading = 1; reading <= kReadinessReadings && !readiness; ++reading) {
    const DriverReadiness answer = co_await driverReadiness(engine, tabID);
    if (!answer.ok()) {
      (void)co_await restoreAfterFailure(tabID, guard, std::nullopt);
      co_return answer.error();
    }
    if (documentIsReady(answer.value())) {
      readiness = answer.value();
      break;
    }
    co_await WebCaptureAwait::pause(m_scheduler, kReadinessPauseMs);
    if (cancel.isCancelled()) {
      (void)co_await restoreAfterFailure(tabID, guard, std::nullopt);
      co_return WebCaptureCancelled{};
    }
  }
  if (!readiness) {
    (void)co_await restoreAfterFailure(tabID, guard, std::nullopt);
    co_return WebCaptureError::documentNotReady();
  }

  const double visibleHeight = guard ? guard->height() : 0;
  if (!(visibleHeight > 0)) {
    (void)co_await restoreAfterFailure(tabID, guard, std::nullopt);
    co_return WebCaptureError::snapshotFailed(QStringLiteral("Web view has no visible height."));
  }
  QStringList renderingProblems;
  const double targetHeight = std::max(1.0, pageHeightOverride.value_or(readiness->scrollHeight));
  const double targetWidth = std::max(1.0, pageWidthOverride.value_or(readiness->scrollWidth));

  std::optional<WebCaptureFailure> failure;
  QImage image;
  if (visibleHeight >= targetHeight) {
    const WebCaptureStep<WebCaptureViewportMetrics> metrics = co_await evaluateViewportMetrics(guard);
    if (!metrics.ok()) {
      failure = metrics.failure();
    } else {
      const double scale = WebCapturePageMeasurement::deviceScale(metrics.value().devicePixelRatio, guard);
      step = co_await waitForRenderSettle(guard, options, QStringLiteral("single-viewport"), 8, true,
                                          metrics.value().scrollY, scale, cancel);
      if (!step.ok()) {
        failure = step.failure();
      } else {
        const WebCaptureStep<QImage> shot = co_await takeViewportSnapshot(guard);
        if (shot.ok()) image = shot.value();
        else failure = shot.failure();
      }
    }
  } else {
    const WebCaptureStep<std::optional<QImage>> whole =
        co_await takeFullDocumentSnapshot(guard, options, targetWidth, targetHeight, cancel);
    if (whole.isCancelled()) {
      failure = WebCaptureFailure(WebCaptureCancelled{});
    } else if (whole.ok() && whole.value()) {
      image = *whole.value();
    } else if (whole.isError() && whole.error().kind() == WebCaptureError::Kind::pageStopped) {
      failure = whole.failure();
    } else {
      // Taller than one frame: tiles of a view as tall as a frame allows, behind its host's still
      // (the visible view itself without a host).
      QPointer<WebCaptureWebViewLayoutHost> host = WebCaptureWebViewLayoutHost::of(guard);
      const double viewWidth = guard ? std::max(1, guard->width()) : 1.0;
      const double tileHeight = snapshotTileHeight(viewWidth, visibleHeight, std::min(kDriverMaxTileHeight, targetHeight),
                                                    WebCapturePageMeasurement::deviceScale(0, guard));
      if (host) host->coverWithStill();
      co_await prepareViewToGrow(guard, QSize(int(viewWidth), int(tileHeight)));
      const bool staged = host && guard && host->beginSnapshotView(QSize(int(viewWidth), int(tileHeight)));
      const WebCaptureStep<WebCaptureTileLoopResult> tiled =
          co_await captureTiles(guard, tabID, restoreScrollY, pageHeightOverride.has_value(), targetWidth,
                                std::min(kDriverMaxTileHeight, targetHeight), staged ? tileHeight : visibleHeight,
                                cancel);
      if (host) host->endSnapshotView();
      if (tiled.ok()) {
        image = tiled.value().image;
        renderingProblems += tiled.value().renderingProblems;
      } else {
        failure = tiled.failure();
      }
    }
  }
  if (failure) {
    (void)co_await restoreAfterFailure(tabID, guard, restoreScrollY);
    co_return *failure;
  }

  WebCaptureFullPageCaptureProduct product;
  product.image = image;
  product.renderingProblems = renderingProblems;
  const WebCaptureStep<WebCapturePageInventory> inventory = co_await evaluatePageInventory(guard);
  if (inventory.ok()) {
    product.pageWidth = std::max(1.0, inventory.value().pageWidth);
    product.pageHeight = std::max(1.0, inventory.value().pageHeight);
    product.buttonCount = inventory.value().buttonCount;
    product.imageCount = inventory.value().imageCount;
    product.layoutSignature = inventory.value().layoutSignature;
  } else {
    product.inventoryFailed = true;
    product.pageWidth = std::max(1.0, pageWidthOverride.value_or(readiness->scrollWidth));
    product.pageHeight = std::clamp(pageHeightOverride.value_or(readiness->scrollHeight), 1.0, kDriverMaxTileHeight);
  }

  // A finished image is worth more than a clean page: a failing restore is logged, not raised.
  const WebCaptureVoidStep restored =
      co_await WebCaptureCapturePreparation::evaluateVoid(WebCaptureCapturePreparation::restoreScript(), guard);
  if (!restored.ok()) {
    const QString reason = restored.isCancelled() ? QStringLiteral("cancelled") : restored.error().description();
    qlog(QStringLiteral("Quillora WebCapture: restore failed after capture error=") + reason);
  }
  if (restoreScrollY) (void)co_await scrollTab(tabID, *restoreScrollY, WebCaptureCancellationToken());
  co_return product;
}
