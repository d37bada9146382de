// Render settling: after every scroll and before every snapshot the pipeline waits, within a
// bound, until the page rests where it was asked to, stopped growing, finished loading and
// stopped animating; and a lazy page is walked once down and up before it is tiled.

#include "web/capture/web_capture_snapshot_service.h"

#include "platform/foundation/log.h"
#include "web/capture/fullpage/web_capture_page_script.h"
#include "web/capture/web_capture_capture_options.h"

#include <QUuid>
#include <QWebEngineView>
#include <algorithm>
#include <cmath>

namespace {

using WebCapturePageMeasurement::decimalText;

constexpr int kSettleSampleGapMs = 34;
constexpr int kSettleRetryMs = 50;
constexpr qint64 kSettleMediaBudgetMs = 3000;
// A page that draws no frames (hidden, throttled) waits this long instead of for two of them.
constexpr int kFramesBoundMs = 150;
constexpr int kFramePollMs = 16;

QString armFramesScript(const QString& token) {
  return QStringLiteral("(function () { window.__quilloraPrimeFrame = 'pending';"
                        " requestAnimationFrame(function () { requestAnimationFrame(function () {"
                        " if (window.__quilloraPrimeFrame === 'pending') window.__quilloraPrimeFrame = '%1'; }); });"
                        " return true; })()")
      .arg(token);
}

QString framesPassedScript(const QString& token) {
  return QStringLiteral("(function () { var done = window.__quilloraPrimeFrame === '%1';"
                        " if (done) delete window.__quilloraPrimeFrame; return done; })()")
      .arg(token);
}

WebCaptureStep<int> settleCount(const WebCaptureStep<QVariant>& reply) {
  if (!reply.ok()) return reply.failure();
  return WebCapturePageMeasurement::replyInteger(reply.value());
}

// A stop of the lazy walk: the page moved as scrollTo moves it, to y on the device pixel grid.
QString walkScrollScript(double y, double scale) {
  return WebCapturePageMeasurement::scrollScript(WebCapturePageMeasurement::roundToPixelGrid(y, scale));
}

QString settleFlag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// The second reading of a sample: the metrics, the visible pending media and the running
// animations in one round trip to the renderer instead of three, read in that order as before.
// A settle runs at every tile and every stop of the lazy walk, and on a loaded machine each trip
// costs tens of milliseconds.
const QString& settleReadingScript() {
  static const QString script = QLatin1Char('[') + WebCapturePageMeasurement::viewportMetricsScript() +
                                QStringLiteral(",\n") +
                                WebCapturePageScript::resource(QStringLiteral("visible_pending_media.js")) +
                                QStringLiteral(",\n") +
                                WebCapturePageScript::resource(QStringLiteral("running_animations.js")) +
                                QLatin1Char(']');
  return script;
}

struct SettleReading {
  WebCaptureViewportMetrics metrics;
  int visiblePendingMediaCount = 0;
  int runningAnimationCount = 0;
};

WebCaptureStep<SettleReading> parseSettleReading(const WebCaptureStep<QVariant>& reply) {
  if (!reply.ok()) return reply.failure();
  const QVariantList parts = reply.value().toList();
  if (parts.size() != 3) {
    return WebCaptureError::javascriptEvaluationFailed(QStringLiteral("settle reading returned unexpected payload"));
  }
  const WebCaptureStep<WebCaptureViewportMetrics> metrics = WebCapturePageMeasurement::parseViewportMetrics(parts.at(0));
  if (!metrics.ok()) return metrics.failure();
  const WebCaptureStep<int> media = settleCount(parts.at(1));
  if (!media.ok()) return media.failure();
  const WebCaptureStep<int> animations = settleCount(parts.at(2));
  if (!animations.ok()) return animations.failure();
  return SettleReading{metrics.value(), media.value(), animations.value()};
}

}  // namespace

double WebCaptureSnapshotService::settleTolerance(double scale) {
  if (scale <= 1) return 0.5;
  return std::max(0.25, 0.5 / scale);
}

WebCaptureTask<int> WebCaptureSnapshotService::evaluateVisiblePendingMediaCount(QWebEngineView* view) {
  co_return settleCount(
      co_await WebCapturePageScript::evaluate(view, WebCapturePageScript::resource(QStringLiteral("visible_pending_media.js"))));
}

WebCaptureTask<int> WebCaptureSnapshotService::evaluateRunningAnimationCount(QWebEngineView* view) {
  co_return settleCount(
      co_await WebCapturePageScript::evaluate(view, WebCapturePageScript::resource(QStringLiteral("running_animations.js"))));
}

WebCaptureTask<WebCaptureRenderSettleSample> WebCaptureSnapshotService::takeRenderSettleSample(
    QWebEngineView* view, WebCaptureCancellationToken cancel) {
  QPointer<QWebEngineView> guard(view);
  const WebCaptureStep<WebCaptureViewportMetrics> before = co_await evaluateViewportMetrics(guard);
  if (!before.ok()) co_return before.failure();
  co_await WebCaptureAwait::pause(m_scheduler, kSettleSampleGapMs);
  if (cancel.isCancelled()) co_return WebCaptureCancelled{};
  const WebCaptureStep<SettleReading> reading =
      parseSettleReading(co_await WebCapturePageScript::evaluate(guard, settleReadingScript()));
  if (!reading.ok()) co_return reading.failure();
  const WebCaptureViewportMetrics& after = reading.value().metrics;
  WebCaptureRenderSettleSample sample;
  sample.metrics = after;
  sample.visiblePendingMediaCount = reading.value().visiblePendingMediaCount;
  sample.runningAnimationCount = reading.value().runningAnimationCount;
  sample.beforeScrollHeight = before.value().scrollHeight;
  sample.afterScrollHeight = after.scrollHeight;
  sample.beforeInnerHeight = before.value().innerHeight;
  sample.afterInnerHeight = after.innerHeight;
  co_return sample;
}

WebCaptureTask<WebCaptureDone> WebCaptureSnapshotService::waitForRenderSettle(
    QWebEngineView* view, WebCaptureCaptureOptions options, QString label, int maxAttempts,
    bool waitsForVisibleMedia, double targetY, double scale, WebCaptureCancellationToken cancel) {
  QPointer<QWebEngineView> guard(view);
  const qint64 startMs = m_scheduler.monotonicMs();
  const double tolerance = settleTolerance(scale);
  for (int attempt = 1;; ++attempt) {
    const WebCaptureStep<WebCaptureRenderSettleSample> taken = co_await takeRenderSettleSample(guard, cancel);
    if (!taken.ok()) co_return taken.failure();
    const WebCaptureRenderSettleSample& sample = taken.value();
    const double expectedY = std::min(sample.metrics.maxScrollY,
                                      std::max(0.0, WebCapturePageMeasurement::roundToPixelGrid(targetY, scale)));
    const bool scrollOK = std::abs(sample.metrics.scrollY - expectedY) <= tolerance;
    const bool heightOK = std::abs(sample.beforeScrollHeight - sample.afterScrollHeight) <= tolerance &&
                          std::abs(sample.beforeInnerHeight - sample.afterInnerHeight) <= tolerance;
    const bool ready = sample.metrics.readyState == QLatin1String("complete");
    const bool still = sample.runningAnimationCount == 0;
    const bool mediaPending = waitsForVisibleMedia && sample.visiblePendingMediaCount != 0;
    if (options.diagnosticsEnabled) {
      qlog(QStringLiteral("Quillora WebCapture: settle[%1] attempt=%2 targetY=%3 expectedY=%4 actualY=%5 scrollOK=%6 "
                          "heightOK=%7 ready=%8 visiblePendingMedia=%9 runningAnimations=%10")
               .arg(label, QString::number(attempt), decimalText(targetY), decimalText(expectedY),
                    decimalText(sample.metrics.scrollY), settleFlag(scrollOK), settleFlag(heightOK),
                    sample.metrics.readyState, QString::number(sample.visiblePendingMediaCount))
               .arg(sample.runningAnimationCount));
    }
    const bool restingExceptMedia = scrollOK && heightOK && ready && still;
    if (restingExceptMedia && !mediaPending) co_return WebCaptureDone{};
    const bool onlyMediaWithinBudget =
        restingExceptMedia && m_scheduler.monotonicMs() - startMs < kSettleMediaBudgetMs;
    if (attempt < maxAttempts || onlyMediaWithinBudget) {
      co_await WebCaptureAwait::pause(m_scheduler, kSettleRetryMs);
      if (cancel.isCancelled()) co_return WebCaptureCancelled{};
      continue;
    }
    if (options.diagnosticsEnabled) {
      qlog(QStringLiteral("Quillora WebCapture: settle[%1] fallback actualY=%2 scrollHeight=%3 visiblePendingMedia=%4")
               .arg(label, decimalText(sample.metrics.scrollY), decimalText(sample.afterScrollHeight))
               .arg(sample.visiblePendingMediaCount));
    }
    co_await WebCaptureAwait::pause(m_scheduler, kSettleRetryMs);
    if (cancel.isCancelled()) co_return WebCaptureCancelled{};
    co_return WebCaptureDone{};
  }
}

WebCaptureTask<WebCaptureDone> WebCaptureSnapshotService::waitForAnimationFrames(QWebEngineView* view,
                                                                                 WebCaptureCancellationToken cancel,
                                                                                 QString leadingScript) {
  QPointer<QWebEngineView> guard(view);
  const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
  // One expression: the leading script, then the arming, whose value is the answer.
  const QString arm = leadingScript.isEmpty() ? armFramesScript(token)
                                              : leadingScript + QStringLiteral(",\n") + armFramesScript(token);
  const WebCaptureStep<QVariant> armed = co_await WebCapturePageScript::evaluate(guard, arm);
  if (!armed.ok()) co_return armed.failure();
  const qint64 bound = m_scheduler.monotonicMs() + kFramesBoundMs;
  for (;;) {
    co_await WebCaptureAwait::pause(m_scheduler, kFramePollMs);
    if (cancel.isCancelled()) co_return WebCaptureCancelled{};
    const WebCaptureStep<QVariant> passed = co_await WebCapturePageScript::evaluate(guard, framesPassedScript(token));
    if (!passed.ok()) co_return passed.failure();
    if (passed.value().toBool() || m_scheduler.monotonicMs() >= bound) co_return WebCaptureDone{};
  }
}

WebCaptureTask<WebCaptureDone> WebCaptureSnapshotService::waitForVisibleMedia(QWebEngineView* view,
                                                                              WebCaptureCancellationToken cancel,
                                                                              QString leadingScript) {
  QPointer<QWebEngineView> guard(view);
  // A lazy loader has given its pictures their sources once the page's scroll handlers and
  // intersection observers ran for where it now rests, within two animation frames.
  const WebCaptureVoidStep frames = co_await waitForAnimationFrames(guard, cancel, leadingScript);
  if (!frames.ok()) co_return frames.failure();
  const qint64 deadline = m_scheduler.monotonicMs() + 1000;
  while (m_scheduler.monotonicMs() < deadline) {
    const WebCaptureStep<int> pending = co_await evaluateVisiblePendingMediaCount(guard);
    if (!pending.ok()) co_return pending.failure();
    if (pending.value() == 0) co_return WebCaptureDone{};
    co_await WebCaptureAwait::pause(m_scheduler, 100);
    if (cancel.isCancelled()) co_return WebCaptureCancelled{};
  }
  co_return WebCaptureDone{};
}

WebCaptureTask<WebCaptureDone> WebCaptureSnapshotService::primePage(QWebEngineView* view,
                                                                    WebCaptureCaptureOptions options,
                                                                    WebCaptureCancellationToken cancel) {
  QPointer<QWebEngineView> guard(view);
  const WebCaptureStep<WebCaptureViewportMetrics> metrics = co_await evaluateViewportMetrics(guard);
  if (!metrics.ok()) co_return metrics.failure();
  const double scale = WebCapturePageMeasurement::deviceScale(metrics.value().devicePixelRatio, guard);
  const double step = std::max(1.0, metrics.value().innerHeight);
  // The image keeps 32000 points at most: the walk goes no further down than that.
  const double maxY = std::min(metrics.value().maxScrollY, std::max(0.0, 32000 - step));

  if (maxY > 0) {
    double position = std::min(maxY, step);
    for (;;) {
      // Each stop scrolls and starts its wait in one round trip to the renderer.
      watchFramesFromNow(guard);
      const WebCaptureVoidStep media = co_await waitForVisibleMedia(guard, cancel, walkScrollScript(position, scale));
      if (!media.ok()) co_return media.failure();
      if (cancel.isCancelled()) co_return WebCaptureCancelled{};
      if (position >= maxY) break;
      position = std::min(maxY, position + step);
    }
  }
  const WebCaptureVoidStep bottom =
      co_await waitForRenderSettle(guard, options, QStringLiteral("prime-bottom"), 8, true, maxY, scale, cancel);
  if (!bottom.ok()) co_return bottom.failure();
  // The page's handlers for its end run within two frames (a fixed pause cost every capture
  // 300 ms); whatever they start loading, the network gate after the priming waits for.
  const WebCaptureVoidStep rested = co_await waitForAnimationFrames(guard, cancel, QString());
  if (!rested.ok()) co_return rested.failure();

  if (maxY > 0) {
    double position = maxY;
    do {
      position = std::max(0.0, position - step);
      // The page's scroll handlers and observers run; the tiles that follow wait for whatever
      // they started.
      watchFramesFromNow(guard);
      const WebCaptureVoidStep frames = co_await waitForAnimationFrames(guard, cancel, walkScrollScript(position, scale));
      if (!frames.ok()) co_return frames.failure();
    } while (position > 0);
  }
  const WebCaptureVoidStep top = co_await scrollTo(0, scale, guard, cancel);
  if (!top.ok()) co_return top.failure();
  co_return co_await waitForRenderSettle(guard, options, QStringLiteral("prime-top"), 8, true, 0, scale, cancel);
}
