// The tile loop: a page too tall for one image is readied (network quiet, media listed, sticky
// chrome pinned), visited stop by stop with a settled viewport image at each, repaired by the
// patch passes, given one more tile when it grew, scrolled back and stitched.

#include "web/capture/web_capture_snapshot_service.h"

#include "platform/web/web_frame_memory.h"
#include "settings/store/app_settings.h"
#include "web/capture/fullpage/stitch/web_capture_pixel_math.h"
#include "web/capture/fullpage/stitch/web_capture_stitch_assembly.h"
#include "web/capture/fullpage/stitch/web_capture_stitch_planner.h"
#include "web/capture/fullpage/web_capture_capture_preparation.h"
#include "web/capture/fullpage/web_capture_page_script.h"
#include "web/capture/web_capture_document_readiness.h"
#include "web/capture/web_capture_engine.h"

#include <QLocale>
#include <QWebEngineView>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace {

using WebCapturePageMeasurement::decimalText;
using WebCaptureStitchAssembly::darkPixelFraction;
using WebCaptureStitchAssembly::logDiagnostic;

// The tallest image a capture produces, in points.
constexpr double kTileCanvasHeight = 32000;
constexpr double kTileBlankFraction = 0.9;
constexpr int kTileBlankRetries = 2;
constexpr int kTileSettleAttempts = 8;
// How long the page's own handlers get to answer the way back to the top (some wait a little
// before they hide a "back to top" button).
constexpr int kTopLookPauseMs = 300;

using ReadinessResult = WebCaptureResult<WebCaptureDocumentReadiness>;

// Made outside the coroutine: g++ 12 destroys a lambda written inside a co_await operand twice.
WebCaptureAwait::Callback<ReadinessResult> tileLoopReadiness(QPointer<WebCaptureEngine> engine,
                                                             QPointer<QWebEngineView> view, QUuid tabID) {
  return WebCaptureAwait::Callback<ReadinessResult>([engine, view, tabID](std::function<void(ReadinessResult)> done) {
    auto finish = [done = std::move(done)](const ReadinessResult& result) { done(result); };
    if (engine) engine->documentReadiness(tabID, finish);
    else evaluateDocumentReadiness(view ? view->page() : nullptr, tabID, finish);
  });
}

// The page stitched on the thread pool: tens of megapixels compared and drawn.
WebCaptureAwait::Callback<WebCaptureStitchAssembly::AssemblyResult> assembledOffThread(
    WebCaptureStitchAssembly::AssemblyInput input, Scheduler& scheduler) {
  return WebCaptureAwait::onWorker<WebCaptureStitchAssembly::AssemblyResult>(
      scheduler, [input] { return WebCaptureStitchAssembly::assembleFullPageImage(input); });
}

double windowScaleOf(const QWebEngineView* view) {
  const QWindow* window = view ? view->windowHandle() : nullptr;
  if (!window && view && view->window()) window = view->window()->windowHandle();
  return window ? window->devicePixelRatio() : 2.0;
}

// With pinned boxes the tallest of them or the repeating chrome, whichever is more. Only a box
// across most of the row counts: should the page stick a narrow one again (a side column), no
// tile's rows are cut for it, so the tiles need no more overlap.
double chromeHeightOf(const WebCaptureCapturePreparationDiagnostics& d, double viewportWidth) {
  const double repeating = std::isfinite(d.repeatingChromeHeight) && d.repeatingChromeHeight > 0 ? d.repeatingChromeHeight : 0;
  double tallest = 0;
  for (const auto& box : d.pinnedBoxes) {
    if (!(box.width >= 0.5 * viewportWidth)) continue;
    tallest = std::max(tallest, std::isfinite(box.height) ? box.height : 0);
  }
  return std::max(tallest, repeating);
}

// What the scan panel says of a page that grew between its measure and its last tile.
QString growthNote(double measured, double grown, double kept, bool stillGrowing) {
  const QLocale locale(QLocale::English);
  const auto points = [&](double value) { return locale.toString(qRound64(value)); };
  QString note = QStringLiteral("The page grew while it was captured: from %1 to %2 points")
                     .arg(points(measured), points(grown));
  if (kept + 1 >= grown) return note + QStringLiteral("; all of it is in the image.");
  return note + (stillGrowing ? QStringLiteral("; it was still growing, so the image ends at %1 points, "
                                               "the last part that was captured.")
                              : QStringLiteral("; the image ends at %1 points, the last part that was captured."))
                    .arg(points(kept));
}

}  // namespace

WebCaptureTask<QImage> WebCaptureSnapshotService::takeTileImage(QWebEngineView* view,
                                                                const WebCaptureCaptureOptions& options, QString label,
                                                                double targetY, double scale, int tileIndex,
                                                                WebCaptureCancellationToken cancel) {
  QPointer<QWebEngineView> guard(view);
  const WebCaptureCaptureOptions held = options;
  for (int retake = 0;; ++retake) {
    const WebCaptureStep<QImage> shot = co_await takeRepeatedViewportSnapshot(
        guard, held.diagnosticsEnabled, held.repeatedViewportSampleCount, tileIndex, cancel);
    if (!shot.ok()) co_return shot.failure();
    if (shot.value().isNull()) co_return WebCaptureError::snapshotStitchFailed();
    const double fraction = darkPixelFraction(shot.value());
    if (fraction <= kTileBlankFraction || retake >= kTileBlankRetries) co_return shot.value();
    logDiagnostic(held.diagnosticsEnabled, QStringLiteral("blank-tile[%1] fraction=%2 retry=%3/2")
                                               .arg(label, decimalText(fraction))
                                               .arg(retake + 1));
    co_await WebCaptureAwait::pause(m_scheduler, 500);
    if (cancel.isCancelled()) co_return WebCaptureCancelled{};
    const WebCaptureVoidStep settled =
        co_await waitForRenderSettle(guard, held, label + QStringLiteral("-blank-retry-") + QString::number(retake + 1),
                                     kTileSettleAttempts, true, targetY, scale, cancel);
    if (!settled.ok()) co_return settled.failure();
  }
}

WebCaptureTask<WebCaptureDone> WebCaptureSnapshotService::showWhatTheTopShows(QWebEngineView* view,
                                                                            const WebCaptureCaptureOptions& options,
                                                                            QString label, double y, double scale,
                                                                            WebCaptureCancellationToken cancel) {
  QPointer<QWebEngineView> guard(view);
  const WebCaptureCaptureOptions held = options;
  const WebCaptureStep<QVariant> unchecked =
      co_await WebCapturePageScript::evaluate(guard, QStringLiteral("!!window.__quilloraScrollShownUnchecked"));
  if (!unchecked.ok()) co_return unchecked.failure();
  if (!unchecked.value().toBool()) co_return WebCaptureDone{};
  // A box a timer showed while the page was scrolled is shown at the top too; one the scrolling
  // showed is hidden again there by the page, also by a handler that waits a little.
  WebCaptureVoidStep step = WebCaptureDone{};
  if (y >= 0.5) {
    step = co_await scrollTo(0, scale, guard, cancel);
    if (step.ok()) {
      step = co_await waitForRenderSettle(guard, held, label + QStringLiteral("-top"), kTileSettleAttempts, false, 0,
                                          scale, cancel);
    }
    if (!step.ok()) co_return step.failure();
  }
  co_await WebCaptureAwait::pause(m_scheduler, kTopLookPauseMs);
  if (cancel.isCancelled()) co_return WebCaptureCancelled{};
  const WebCaptureStep<QVariant> shown = co_await WebCapturePageScript::evaluate(
      guard, QStringLiteral("window.__quilloraShownAtRest ? window.__quilloraShownAtRest() : 0"));
  if (!shown.ok()) co_return shown.failure();
  logDiagnostic(held.diagnosticsEnabled,
                QStringLiteral("scroll-shown[%1] shown at the top=%2").arg(label, shown.value().toString()));
  if (y >= 0.5) {
    step = co_await scrollTo(y, scale, guard, cancel);
    if (step.ok()) step = co_await reassertCapturePins(guard);
    if (step.ok()) {
      step = co_await waitForRenderSettle(guard, held, label, kTileSettleAttempts, false, y, scale, cancel);
    }
  } else if (shown.value().toInt() > 0) {
    step = co_await waitForAnimationFrames(guard, cancel, QString());
  }
  if (!step.ok()) co_return step.failure();
  co_return WebCaptureDone{};
}

WebCaptureTask<std::optional<double>> WebCaptureSnapshotService::restLayoutShift(QWebEngineView* view) {
  const WebCaptureStep<QVariant> reply =
      co_await WebCapturePageScript::evaluate(view, WebCapturePageScript::resource(QStringLiteral("rest_layout_shift.js")));
  if (!reply.ok()) co_return reply.failure();
  bool isNumber = false;
  const double shift = reply.value().toDouble(&isNumber);
  if (!isNumber || !std::isfinite(shift)) co_return std::optional<double>();
  co_return std::optional<double>(shift);
}

WebCaptureTask<WebCaptureTileLoopResult> WebCaptureSnapshotService::captureTiles(
    QWebEngineView* view, QUuid tabID, std::optional<double> restoreScrollY, bool hasPageHeightOverride,
    double pageWidthArgument, double pageHeightArgument, double viewportHeight, WebCaptureCancellationToken cancel) {
  QPointer<QWebEngineView> guard(view);
  const WebCaptureCaptureOptions options = WebCaptureCaptureOptions::load(m_settings.defaults());
  const bool diagnostics = options.diagnosticsEnabled;
  QStringList problems;

  // Preparation.
  WebCaptureVoidStep step = co_await WebCaptureCapturePreparation::evaluateVoid(networkMonitorScript(), guard);
  if (!step.ok()) co_return step.failure();
  step = co_await primePage(guard, options, cancel);
  if (!step.ok()) co_return step.failure();
  step = co_await waitForNetworkQuiet(guard, diagnostics, cancel);
  if (!step.ok()) co_return step.failure();
  const WebCaptureStep<QList<WebCaptureMediaEntry>> scanned = co_await scanMediaManifest(guard);
  if (!scanned.ok()) co_return scanned.failure();
  const QList<WebCaptureMediaEntry> manifest = scanned.value();
  logDiagnostic(diagnostics, QStringLiteral("manifest scanned entries=%1 unloaded=%2")
                                 .arg(manifest.size())
                                 .arg(unloadedMediaCount(manifest)));
  step = co_await WebCaptureCapturePreparation(m_settings).prepare(guard, true);
  if (!step.ok()) co_return step.failure();
  step = co_await WebCaptureCapturePreparation::logPreparationDiagnostics(guard, diagnostics, QStringLiteral("tiled-prep"));
  if (!step.ok()) co_return step.failure();
  // The pins' layout and the animations frozen to their ends show within two frames; the settle
  // before the first tile still checks that nothing moves.
  step = co_await waitForAnimationFrames(guard, cancel, QString());
  if (!step.ok()) co_return step.failure();

  const ReadinessResult readiness = co_await tileLoopReadiness(engine, guard, tabID);
  if (!readiness.ok()) co_return readiness.error();
  const double scrollHeight = readiness.value().scrollHeight;
  const double measuredHeight = scrollHeight > 1 ? std::min(kTileCanvasHeight, scrollHeight) : 1;
  double pageWidth = std::max(1.0, readiness.value().scrollWidth);
  double pageHeight = measuredHeight;
  if (hasPageHeightOverride) {
    pageWidth = std::max(1.0, pageWidthArgument);
    pageHeight = pageHeightArgument;
  }

  const WebCaptureStep<WebCaptureViewportMetrics> measured = co_await evaluateViewportMetrics(guard);
  if (!measured.ok()) co_return measured.failure();
  const WebCaptureViewportMetrics metrics = measured.value();
  const double scale = WebCapturePageMeasurement::deviceScale(metrics.devicePixelRatio, guard);
  const double effectiveViewportHeight = metrics.innerHeight > 0 ? metrics.innerHeight : viewportHeight;
  if (std::abs(effectiveViewportHeight - viewportHeight) > 0.5) {
    logDiagnostic(diagnostics, QStringLiteral("viewport mismatch webViewBounds=%1 windowInnerHeight=%2")
                                   .arg(decimalText(viewportHeight), decimalText(effectiveViewportHeight)));
  }

  double chromeHeight = 0;
  const WebCaptureStep<WebCaptureCapturePreparationDiagnostics> prepared =
      co_await WebCaptureCapturePreparation::diagnostics(guard);
  if (prepared.isCancelled()) co_return WebCaptureCancelled{};
  if (prepared.ok()) {
    if (prepared.value().topAnchoredFixedCount > 0) {
      problems << QStringLiteral("A fixed header stayed pinned while the page scrolled.");
    }
    chromeHeight = chromeHeightOf(prepared.value(), metrics.innerWidth);
  }
  const qint64 overlapPixels =
      webCaptureNear(std::min(0.4 * effectiveViewportHeight, chromeHeight) * scale) + options.overlapPhysicalPixels;

  // The image keeps at most 32000 points: the stops end where the canvas ends.
  const double canvasHeight = std::clamp(std::max(measuredHeight, pageHeight), 1.0, kTileCanvasHeight);
  const double canvasMaxScrollY = std::max(0.0, kTileCanvasHeight - effectiveViewportHeight);
  const bool truncated = std::max(scrollHeight, metrics.scrollHeight) > kTileCanvasHeight;
  const QList<double> stops = WebCaptureStitchPlanner::scrollStops(
      overlapPixels, canvasHeight, effectiveViewportHeight, std::min(metrics.maxScrollY, canvasMaxScrollY), scale);
  const int tileCount = std::max(1, int(stops.size()));
  WebCaptureTileSet tiles;

  step = co_await waitForRenderSettle(guard, options, QStringLiteral("post-prime-tile-0"), kTileSettleAttempts, true, 0,
                                      scale, cancel);
  if (!step.ok()) co_return step.failure();
  step = co_await showWhatTheTopShows(guard, options, QStringLiteral("post-prime-tile-0"), 0, scale, cancel);
  if (!step.ok()) co_return step.failure();
  // The page as it rests at its top is the page a page-tall window shows; a page that changes
  // once it is scrolled (a banner that collapses) moves its content up or down, and each tile
  // is scrolled and placed by where its content lay at rest.
  const WebCaptureStep<QVariant> recorded =
      co_await WebCapturePageScript::evaluate(guard, WebCapturePageScript::resource(QStringLiteral("rest_layout_record.js")));
  if (!recorded.ok()) co_return recorded.failure();
  double contentShift = 0;

  for (int i = 0; i < int(stops.size()); ++i) {
    if (cancel.isCancelled()) co_return WebCaptureCancelled{};
    if (onCaptureProgress) onCaptureProgress(i + 1, tileCount);
    const double y = stops.at(i);
    const QString label = QStringLiteral("tile-") + QString::number(i);
    double scrolledTo = std::max(0.0, webCaptureRoundToPixelGrid(y - contentShift, scale).value);
    step = co_await scrollTo(scrolledTo, scale, guard, cancel);
    if (step.ok()) step = co_await reassertCapturePins(guard);
    if (step.ok()) {
      step = co_await waitForRenderSettle(guard, options, label, kTileSettleAttempts, false, scrolledTo, scale, cancel);
    }
    if (step.ok()) step = co_await showWhatTheTopShows(guard, options, label, scrolledTo, scale, cancel);
    if (!step.ok()) co_return step.failure();
    const WebCaptureStep<std::optional<double>> shifted = co_await restLayoutShift(guard);
    if (!shifted.ok()) co_return shifted.failure();
    if (shifted.value() && std::abs(*shifted.value() - contentShift) * scale >= 0.5) {
      contentShift = *shifted.value();
      const double again = std::max(0.0, webCaptureRoundToPixelGrid(y - contentShift, scale).value);
      if (std::abs(again - scrolledTo) * scale >= 0.5) {
        scrolledTo = again;
        step = co_await scrollTo(scrolledTo, scale, guard, cancel);
        if (step.ok()) step = co_await reassertCapturePins(guard);
        if (step.ok()) {
          step = co_await waitForRenderSettle(guard, options, label, kTileSettleAttempts, false, scrolledTo, scale, cancel);
        }
        if (!step.ok()) co_return step.failure();
        const WebCaptureStep<std::optional<double>> settledShift = co_await restLayoutShift(guard);
        if (!settledShift.ok()) co_return settledShift.failure();
        if (settledShift.value()) contentShift = *settledShift.value();
      }
    }

    const WebCaptureStep<QSet<QString>> pending = co_await waitForPendingMedia(
        mediaEntries(manifest, y, y + effectiveViewportHeight), guard, diagnostics, label, cancel);
    if (!pending.ok()) co_return pending.failure();
    tiles.pendingMediaByTile.insert(i, pending.value());

    WebCaptureTileSectionLedger ledger{i, y, {}};
    const WebCaptureStep<WebCaptureTileSectionLedger> ledgerScan = co_await scanSectionLedger(i, guard);
    if (ledgerScan.isCancelled()) co_return WebCaptureCancelled{};
    if (ledgerScan.ok()) {
      ledger = ledgerScan.value();
    } else {
      logDiagnostic(diagnostics,
                    QStringLiteral("section-ledger tile=%1 scan failed: %2").arg(i).arg(ledgerScan.error().description()));
    }
    tiles.upsertLedger(ledger);

    const WebCaptureStep<WebCaptureViewportMetrics> at = co_await evaluateViewportMetrics(guard);
    if (!at.ok()) co_return at.failure();
    const double actualY = at.value().scrollY + contentShift;

    const WebCaptureStep<QImage> image = co_await takeTileImage(guard, options, label, y, scale, i, cancel);
    if (!image.ok()) co_return image.failure();
    if (darkPixelFraction(image.value()) > kTileBlankFraction) {
      problems << QStringLiteral("A captured section stayed blank on tile %1.").arg(i);
    }
    if (diagnostics && !tiles.rawTiles.isEmpty()) {
      const WebCaptureRawTile& previous = tiles.rawTiles.last();
      if (actualY - previous.actualScrollY >= 0.5 * effectiveViewportHeight &&
          WebCaptureStitchAssembly::imageFingerprint(previous.image) ==
              WebCaptureStitchAssembly::imageFingerprint(image.value())) {
        logDiagnostic(true, QStringLiteral("scroll-jack-suspect tile=%1 previous=%2 previousY=%3 currentY=%4 "
                                           "identical-looking consecutive tiles while document Y advanced "
                                           "(sticky/pinned section?)")
                                .arg(i)
                                .arg(previous.index)
                                .arg(decimalText(previous.actualScrollY), decimalText(actualY)));
      }
    }
    tiles.rawTiles.append({i, y, actualY, image.value()});
    logDiagnostic(diagnostics, QStringLiteral("tile[%1] requestedY=%2 actualY=%3 image=%4x%5 viewport=%6x%7 dpr=%8 "
                                              "pendingMedia=%9 sections=%10")
                                   .arg(i)
                                   .arg(decimalText(y), decimalText(actualY))
                                   .arg(image.value().width())
                                   .arg(image.value().height())
                                   .arg(decimalText(at.value().innerWidth), decimalText(at.value().innerHeight),
                                        decimalText(at.value().devicePixelRatio))
                                   .arg(pending.value().size())
                                   .arg(ledger.sections.size()) +
                                   (contentShift != 0 ? QStringLiteral(" restShift=") + decimalText(contentShift) : QString()));
  }

  // After the planned tiles.
  step = co_await patchBlankTiles(manifest, &tiles, guard, options, effectiveViewportHeight, scale, cancel);
  if (!step.ok()) co_return step.failure();
  // A page that grew is tiled on one stride at a time, so no band between the last tile and the
  // new bottom goes untiled; a page that keeps growing as its end nears (a feed) is followed for
  // as many tiles again as were planned, and the image then ends where the last tile ended.
  const double stridePoints =
      double(WebCaptureStitchPlanner::strideInPixels(overlapPixels, effectiveViewportHeight, scale).stride) /
      std::max(scale, 1.0);
  const int growthBudget = std::max(4, tileCount);
  int grownTiles = 0;
  bool stillGrowing = false;
  double lastMaxScrollY = metrics.maxScrollY;
  for (;;) {
    const WebCaptureStep<WebCaptureViewportMetrics> now = co_await evaluateViewportMetrics(guard);
    if (!now.ok()) co_return now.failure();
    lastMaxScrollY = now.value().maxScrollY;
    const double lastY = (tiles.rawTiles.isEmpty() ? 0 : tiles.rawTiles.last().actualScrollY) - contentShift;
    const double bottomY = std::min(now.value().maxScrollY, canvasMaxScrollY);
    const double grownHeight = std::min(now.value().scrollHeight, kTileCanvasHeight);
    if (!(bottomY > lastY + 1 && grownHeight - 1 > lastY + effectiveViewportHeight)) break;
    if (grownTiles >= growthBudget) {
      stillGrowing = true;
      break;
    }
    const qint64 n = tiles.rawTiles.size();
    const double y = std::min(bottomY, webCaptureRoundToPixelGrid(lastY + stridePoints, scale).value);
    const QString label = QStringLiteral("tile-grown-") + QString::number(grownTiles);
    ++grownTiles;
    step = co_await scrollTo(y, scale, guard, cancel);
    if (step.ok()) step = co_await reassertCapturePins(guard);
    if (step.ok()) {
      step = co_await waitForRenderSettle(guard, options, label, kTileSettleAttempts, false, y, scale, cancel);
    }
    if (step.ok()) step = co_await showWhatTheTopShows(guard, options, label, y, scale, cancel);
    if (!step.ok()) co_return step.failure();
    WebCaptureTileSectionLedger ledger{n, y, {}};
    const WebCaptureStep<WebCaptureTileSectionLedger> ledgerScan = co_await scanSectionLedger(n, guard);
    if (ledgerScan.isCancelled()) co_return WebCaptureCancelled{};
    if (ledgerScan.ok()) {
      ledger = ledgerScan.value();
    } else {
      logDiagnostic(diagnostics,
                    QStringLiteral("section-ledger tile=%1 scan failed: %2").arg(n).arg(ledgerScan.error().description()));
    }
    tiles.upsertLedger(ledger);
    const WebCaptureStep<QImage> image = co_await takeTileImage(guard, options, label, y, scale, int(n), cancel);
    if (!image.ok()) co_return image.failure();
    if (darkPixelFraction(image.value()) > kTileBlankFraction) {
      problems << QStringLiteral("A captured section stayed blank on tile %1.").arg(n);
    }
    const WebCaptureStep<WebCaptureViewportMetrics> at = co_await evaluateViewportMetrics(guard);
    if (!at.ok()) co_return at.failure();
    if (!(at.value().scrollY > lastY + 0.5)) break;  // the page would not scroll further: nothing more to tile
    tiles.rawTiles.append({n, y + contentShift, at.value().scrollY + contentShift, image.value()});
    logDiagnostic(diagnostics, QStringLiteral("tile[%1] grown requestedY=%2 actualY=%3 sections=%4")
                                   .arg(n)
                                   .arg(decimalText(y), decimalText(at.value().scrollY))
                                   .arg(ledger.sections.size()));
  }
  const WebCaptureStep<WebCaptureViewportMetrics> finalMetrics = co_await evaluateViewportMetrics(guard);
  if (!finalMetrics.ok()) co_return finalMetrics.failure();
  const WebCaptureStep<QVariant> scrollShown =
      co_await WebCapturePageScript::evaluate(guard, QStringLiteral("window.__quilloraScrollShownCount || 0"));
  if (!scrollShown.ok()) co_return scrollShown.failure();
  if (scrollShown.value().toInt() > 0) {
    problems << QStringLiteral("Left out what the page shows only once it is scrolled (such as a “back to top” "
                               "button), as the page shows it at its top.");
  }

  if (restoreScrollY) {
    step = co_await scrollTo(*restoreScrollY, scale, guard, cancel);
    if (step.ok()) {
      step = co_await waitForRenderSettle(guard, options, QStringLiteral("restore-original-scroll"), kTileSettleAttempts,
                                          true, *restoreScrollY, scale, cancel);
    }
  } else {
    const double maxY = lastMaxScrollY;
    step = co_await scrollTo(maxY, scale, guard, cancel);
    if (step.ok()) {
      step = co_await waitForRenderSettle(guard, options, QStringLiteral("restore-bottom"), kTileSettleAttempts, true,
                                          maxY, scale, cancel);
    }
  }
  if (!step.ok()) co_return step.failure();

  WebCaptureStitchAssembly::AssemblyInput input;
  input.rawTiles = tiles.rawTiles;
  input.overlapPixels = overlapPixels;
  input.effectiveViewportHeight = effectiveViewportHeight;
  input.pageWidth = pageWidth;
  input.measuredPageHeight = measuredHeight;
  input.pageHeight = pageHeight;
  input.finalScrollHeight = finalMetrics.value().scrollHeight;
  input.loopScale = scale;
  input.viewWidth = guard ? guard->width() : 0;
  input.windowScale = windowScaleOf(guard);
  input.diagnostics = diagnostics;
  input.markers = options.drawStitchBoundaryMarkers;
  input.alignmentSearchPixels = options.alignmentSearchPixels;
  input.legacySmartStitching = options.legacySmartStitching;
  input.sectionLedgers = tiles.sectionLedgers;
  input.canvasAllocator = WebFrameMemory::hugePageImage;
  const WebCaptureStitchAssembly::AssemblyResult assembled = co_await assembledOffThread(input, m_scheduler);
  if (!assembled.image) co_return WebCaptureError::snapshotStitchFailed();
  WebCaptureTileLoopResult result;
  result.image = *assembled.image;
  result.image.setDevicePixelRatio(WebCaptureStitchAssembly::assemblyScale(input));
  result.renderingProblems = problems + assembled.notes;
  if (truncated) result.renderingProblems << QStringLiteral("Page truncated at 32000 points.");
  const double keptHeight = result.image.height() / std::max(1e-6, result.image.devicePixelRatio());
  const double finalHeight = std::min(finalMetrics.value().scrollHeight, kTileCanvasHeight);
  if (std::isfinite(finalHeight) && finalHeight > measuredHeight + 1 && !hasPageHeightOverride) {
    result.renderingProblems << growthNote(measuredHeight, finalHeight, keptHeight, stillGrowing);
  }
  co_return result;
}
