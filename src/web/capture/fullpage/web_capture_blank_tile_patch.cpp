// Blank-tile patch passes: once every planned tile is taken, tiles that came out mostly black, or
// whose media were still loading, are taken again (two rounds of at most six), and the retake
// replaces the tile unless it is darker.

#include "web/capture/web_capture_snapshot_service.h"

#include "web/capture/fullpage/stitch/web_capture_pixel_math.h"
#include "web/capture/fullpage/stitch/web_capture_stitch_assembly.h"

#include <QWebEngineView>

namespace {

using WebCapturePageMeasurement::decimalText;
using WebCaptureStitchAssembly::darkPixelFraction;
using WebCaptureStitchAssembly::logDiagnostic;

constexpr int kPatchRounds = 2;
constexpr int kPatchTilesPerRound = 6;
constexpr int kPatchBlankRetries = 2;
constexpr int kPatchBlankRetryPauseMs = 500;
constexpr double kBlankFraction = 0.9;

// Positions in `rawTiles` of the first six tiles with pending media or a blank image.
QList<qsizetype> patchCandidates(const WebCaptureTileSet& tiles) {
  QList<qsizetype> chosen;
  for (qsizetype i = 0; i < tiles.rawTiles.size() && chosen.size() < kPatchTilesPerRound; ++i) {
    const WebCaptureRawTile& tile = tiles.rawTiles.at(i);
    const bool pending = !tiles.pendingMediaByTile.value(tile.index).isEmpty();
    if (pending || darkPixelFraction(tile.image) > kBlankFraction) chosen.append(i);
  }
  return chosen;
}

}  // namespace

void WebCaptureTileSet::upsertLedger(const WebCaptureTileSectionLedger& ledger) {
  for (WebCaptureTileSectionLedger& existing : sectionLedgers) {
    if (existing.tileIndex == ledger.tileIndex) {
      existing.scrollY = ledger.scrollY;
      existing.sections = ledger.sections;
      return;
    }
  }
  sectionLedgers.append(ledger);
}

WebCaptureTask<WebCaptureDone> WebCaptureSnapshotService::patchBlankTiles(QList<WebCaptureMediaEntry> manifest,
                                                                          WebCaptureTileSet* tiles, QWebEngineView* view,
                                                                          WebCaptureCaptureOptions options,
                                                                          double viewportHeight, double scale,
                                                                          WebCaptureCancellationToken cancel) {
  QPointer<QWebEngineView> guard(view);
  const bool diagnostics = options.diagnosticsEnabled;
  for (int round = 1; round <= kPatchRounds; ++round) {
    const QList<qsizetype> candidates = patchCandidates(*tiles);
    if (candidates.isEmpty()) {
      if (round == 2) logDiagnostic(diagnostics, QStringLiteral("patch-pass round=2 nothing left to patch"));
      co_return WebCaptureDone{};
    }
    QStringList indices;
    for (qsizetype position : candidates) indices << QString::number(tiles->rawTiles.at(position).index);
    logDiagnostic(diagnostics, QStringLiteral("patch-pass round=%1 tiles=[%2]").arg(round).arg(indices.join(QStringLiteral(", "))));

    for (qsizetype position : candidates) {
      if (cancel.isCancelled()) co_return WebCaptureCancelled{};
      const WebCaptureRawTile original = tiles->rawTiles.at(position);
      const QString label = QStringLiteral("patch-r%1-tile-%2").arg(round).arg(original.index);
      const double y = original.requestedScrollY;

      WebCaptureVoidStep scrolled = co_await scrollTo(y, scale, guard, cancel);
      if (!scrolled.ok()) co_return scrolled.failure();
      WebCaptureVoidStep settled = co_await waitForRenderSettle(guard, options, label, 8, false, y, scale, cancel);
      if (!settled.ok()) co_return settled.failure();
      // The stops are rows of the page at rest: a page whose content moved once it was scrolled
      // is scrolled to where that row's content now is, and the retake placed by it (as the
      // tiles were).
      WebCaptureStep<std::optional<double>> shifted = co_await restLayoutShift(guard);
      if (!shifted.ok()) co_return shifted.failure();
      double contentShift = shifted.value().value_or(0);
      if (std::abs(contentShift) * scale >= 0.5) {
        const double moved = std::max(0.0, webCaptureRoundToPixelGrid(y - contentShift, scale).value);
        scrolled = co_await scrollTo(moved, scale, guard, cancel);
        if (!scrolled.ok()) co_return scrolled.failure();
        settled = co_await waitForRenderSettle(guard, options, label, 8, false, moved, scale, cancel);
        if (!settled.ok()) co_return settled.failure();
        shifted = co_await restLayoutShift(guard);
        if (!shifted.ok()) co_return shifted.failure();
        if (shifted.value()) contentShift = *shifted.value();
      }
      const WebCaptureStep<QSet<QString>> pending = co_await waitForPendingMedia(
          mediaEntries(manifest, y, y + viewportHeight), guard, diagnostics, label, cancel);
      if (!pending.ok()) co_return pending.failure();
      const WebCaptureStep<WebCaptureViewportMetrics> metrics = co_await evaluateViewportMetrics(guard);
      if (!metrics.ok()) co_return metrics.failure();
      const double actualY = metrics.value().scrollY + contentShift;

      WebCaptureStep<QImage> shot = co_await takeViewportSnapshot(guard);
      if (!shot.ok()) co_return shot.failure();
      if (shot.value().isNull()) co_return WebCaptureError::snapshotStitchFailed();
      QImage retake = shot.value();
      for (int retry = 1; retry <= kPatchBlankRetries && darkPixelFraction(retake) > kBlankFraction; ++retry) {
        logDiagnostic(diagnostics, QStringLiteral("blank-tile[%1] fraction=%2 retry=%3/2")
                                       .arg(label, decimalText(darkPixelFraction(retake)))
                                       .arg(retry));
        co_await WebCaptureAwait::pause(m_scheduler, kPatchBlankRetryPauseMs);
        if (cancel.isCancelled()) co_return WebCaptureCancelled{};
        const WebCaptureVoidStep again = co_await waitForRenderSettle(
            guard, options, label + QStringLiteral("-blank-retry-") + QString::number(retry), 8, true, y, scale, cancel);
        if (!again.ok()) co_return again.failure();
        shot = co_await takeViewportSnapshot(guard);
        if (!shot.ok()) co_return shot.failure();
        if (shot.value().isNull()) co_return WebCaptureError::snapshotStitchFailed();
        retake = shot.value();
      }

      const double before = darkPixelFraction(original.image);
      const double after = darkPixelFraction(retake);
      if (before >= after) {
        WebCaptureRawTile swapped = original;
        swapped.actualScrollY = actualY;
        swapped.image = retake;
        tiles->rawTiles[position] = swapped;
        tiles->pendingMediaByTile.insert(original.index, pending.value());
        WebCaptureTileSectionLedger ledger{original.index, actualY, {}};
        const WebCaptureStep<WebCaptureTileSectionLedger> scanned = co_await scanSectionLedger(original.index, guard);
        if (scanned.ok()) {
          ledger = scanned.value();
        } else if (scanned.isCancelled()) {
          co_return WebCaptureCancelled{};
        } else {
          logDiagnostic(diagnostics, QStringLiteral("section-ledger tile=%1 scan failed: %2")
                                         .arg(original.index)
                                         .arg(scanned.error().description()));
        }
        tiles->upsertLedger(ledger);
        logDiagnostic(diagnostics,
                      QStringLiteral("patch-pass[%1] swapped blankBefore=%2 blankAfter=%3 pendingMedia=%4 sections=%5")
                          .arg(label, decimalText(before), decimalText(after))
                          .arg(pending.value().size())
                          .arg(ledger.sections.size()));
      } else {
        tiles->pendingMediaByTile.insert(original.index, {});
        logDiagnostic(diagnostics, QStringLiteral("patch-pass[%1] kept original blankBefore=%2 blankAfter=%3 pendingMedia=%4")
                                       .arg(label, decimalText(before), decimalText(after))
                                       .arg(pending.value().size()));
      }
    }
  }
  co_return WebCaptureDone{};
}
