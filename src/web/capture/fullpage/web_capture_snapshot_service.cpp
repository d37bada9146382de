#include "web/capture/web_capture_snapshot_service.h"

#include "platform/web/web_view_snapshot.h"

#include "web/browser/web_browser_drop_blocking_web_view.h"
#include "web/capture/fullpage/web_capture_page_script.h"
#include "web/capture/web_capture_engine.h"

#include <QWebEngineView>

WebCaptureSnapshotService::WebCaptureSnapshotService(WebCaptureEngine* engine, AppSettings& settings,
                                                     Scheduler& scheduler)
    : engine(engine), m_settings(settings), m_scheduler(scheduler) {}

void WebCaptureSnapshotService::watchFramesFromNow(QWebEngineView* view) {
  if (!view) return;
  QPointer<WebViewFrameWatch>& watch = m_framesSinceScroll[view];
  delete watch.data();
  watch = new WebViewFrameWatch(view, view);
}

void WebCaptureSnapshotService::dropFrameWatches() {
  for (const QPointer<WebViewFrameWatch>& watch : std::as_const(m_framesSinceScroll)) delete watch.data();
  m_framesSinceScroll.clear();
}

WebCaptureTask<WebCaptureViewportMetrics> WebCaptureSnapshotService::evaluateViewportMetrics(QWebEngineView* view) {
  const WebCaptureStep<QVariant> reply =
      co_await WebCapturePageScript::evaluate(view, WebCapturePageMeasurement::viewportMetricsScript());
  if (!reply.ok()) co_return reply.failure();
  co_return WebCapturePageMeasurement::parseViewportMetrics(reply.value());
}

WebCaptureTask<WebCapturePageInventory> WebCaptureSnapshotService::evaluatePageInventory(QWebEngineView* view) {
  const WebCaptureStep<QVariant> reply =
      co_await WebCapturePageScript::evaluate(view, WebCapturePageMeasurement::pageInventoryScript());
  if (!reply.ok()) co_return reply.failure();
  co_return WebCapturePageMeasurement::parsePageInventory(reply.value());
}

WebCaptureTask<WebCaptureTileSectionLedger> WebCaptureSnapshotService::scanSectionLedger(qint64 tileIndex,
                                                                                      QWebEngineView* view) {
  // The script text is read once and shared by every scan.
  static const QString script = WebCapturePageScript::resource(QStringLiteral("section_ledger_scan.js"));
  const WebCaptureStep<QVariant> reply = co_await WebCapturePageScript::evaluate(view, script);
  if (!reply.ok()) co_return reply.failure();
  if (auto ledger = WebCaptureSectionLedgerStitch::ledgerFromReply(tileIndex, reply.value())) co_return *ledger;
  co_return WebCaptureError::javascriptEvaluationFailed(QStringLiteral("section ledger scan returned unexpected payload"));
}

WebCaptureTask<WebCaptureDone> WebCaptureSnapshotService::scrollTo(double y, double scale, QWebEngineView* view,
                                                                   WebCaptureCancellationToken cancel) {
  const double gridY = WebCapturePageMeasurement::roundToPixelGrid(y, scale);
  watchFramesFromNow(view);
  const WebCaptureStep<QVariant> reply =
      co_await WebCapturePageScript::evaluate(view, WebCapturePageMeasurement::scrollScript(gridY));
  if (!reply.ok()) co_return reply.failure();
  if (cancel.isCancelled()) co_return WebCaptureCancelled{};
  co_return WebCaptureDone{};
}

WebCaptureTask<WebCaptureDone> WebCaptureSnapshotService::scrollTab(QUuid tabID, double y,
                                                                    WebCaptureCancellationToken cancel) {
  QPointer<QWebEngineView> view = engine ? engine->webView(tabID) : nullptr;
  if (!view) co_return WebCaptureError::tabNotFound(tabID);
  const WebCaptureStep<WebCaptureViewportMetrics> metrics = co_await evaluateViewportMetrics(view);
  if (!metrics.ok()) co_return metrics.failure();
  const double scale = WebCapturePageMeasurement::deviceScale(metrics.value().devicePixelRatio, view);
  co_return co_await scrollTo(y, scale, view, cancel);
}

WebCaptureTask<double> WebCaptureSnapshotService::currentScrollY(QUuid tabID) {
  QPointer<QWebEngineView> view = engine ? engine->webView(tabID) : nullptr;
  if (!view) co_return WebCaptureError::tabNotFound(tabID);
  const WebCaptureStep<WebCaptureViewportMetrics> metrics = co_await evaluateViewportMetrics(view);
  if (!metrics.ok()) co_return metrics.failure();
  co_return metrics.value().scrollY;
}
