// The last stage of the tile loop: raw tiles placed on the page's rows, repeated chrome and
// duplicates removed, seams chosen, the plan drawn.
#include "web/capture/fullpage/stitch/web_capture_pixel_math.h"
#include "web/capture/fullpage/stitch/web_capture_stitch_assembly.h"

#include <algorithm>
#include <cmath>

namespace {

QString cropMapText(const WebCaptureRowCrops& crops) {
  if (crops.isEmpty()) return QStringLiteral("[:]");
  QStringList pairs;
  for (auto it = crops.constBegin(); it != crops.constEnd(); ++it)
    pairs << QStringLiteral("%1: %2").arg(it.key()).arg(it.value());
  return QLatin1Char('[') + pairs.join(QStringLiteral(", ")) + QLatin1Char(']');
}

bool positiveFinite(double value) { return std::isfinite(value) && value > 0; }

}  // namespace

namespace WebCaptureStitchAssembly {

double assemblyScale(const AssemblyInput& input) {
  if (!input.rawTiles.isEmpty() && input.viewWidth > 0) {
    const double fromPixels = double(input.rawTiles.first().image.width()) / input.viewWidth;
    if (positiveFinite(fromPixels)) return fromPixels;
  }
  if (positiveFinite(input.loopScale)) return input.loopScale;
  return std::max(1.0, positiveFinite(input.windowScale) ? input.windowScale : 2.0);
}

AssemblyResult assembleFullPageImage(const AssemblyInput& input) {
  using namespace WebCaptureStitchPlanner;
  AssemblyResult result;
  if (input.rawTiles.isEmpty()) return result;
  const double s = assemblyScale(input);
  QList<WebCaptureCapturedTile> captured;
  QList<WebCaptureTileMetadata> metadata;
  for (const WebCaptureRawTile& raw : input.rawTiles) {
    captured.append(WebCaptureCapturedTile::fromRaw(raw, s));
    metadata.append(captured.last().metadata);
  }
  double P = std::max(input.measuredPageHeight, input.pageHeight);
  if (std::isfinite(input.finalScrollHeight)) P = std::max(P, input.finalScrollHeight);
  P = std::clamp(std::isfinite(P) ? P : 1.0, 1.0, 32000.0);

  QMap<qint64, QList<qint64>> topHashes, bottomHashes;
  QMap<qint64, qint64> fingerprints;
  QMap<qint64, QImage> images;
  for (const WebCaptureCapturedTile& tile : std::as_const(captured)) {
    const qint64 index = tile.metadata.index;
    topHashes.insert(index, rowHashes(tile.image, 512, 16, true));
    bottomHashes.insert(index, rowHashes(tile.image, 512, 16, false));
    fingerprints.insert(index, imageFingerprint(tile.image));
    images.insert(index, tile.image);
  }
  const qint64 stride = strideInPixels(input.overlapPixels, input.effectiveViewportHeight, s).stride;
  const RepeatedChrome chrome = detectRepeatedChrome(metadata, topHashes, fingerprints, stride, bottomHashes, images);
  result.notes = chrome.notes;

  const KeptTiles kept = removingDroppedTiles(metadata, chrome.droppedTiles);
  QMap<qint64, WebCaptureTileMetadata> keptByIndex;
  for (const WebCaptureTileMetadata& tile : kept.tiles) keptByIndex.insert(tile.index, tile);
  QList<WebCaptureCapturedTile> keptTiles;
  for (const WebCaptureCapturedTile& tile : std::as_const(captured)) {
    if (!keptByIndex.contains(tile.metadata.index)) continue;
    keptTiles.append({keptByIndex.value(tile.metadata.index), tile.image});
  }
  // The image ends where the lowest tile ended: rows of a page that grew past its last tile were
  // never drawn, and would stay transparent.
  qint64 tiledBottom = 0;
  for (const WebCaptureTileMetadata& tile : kept.tiles)
    tiledBottom = std::max(tiledBottom, tile.physicalY + tile.imagePixelSize.height);
  const double Pe = std::min(std::max(input.effectiveViewportHeight, P - double(kept.removedRows) / std::max(1.0, s)),
                             double(tiledBottom) / std::max(1e-6, s));

  const QMap<qint64, qint64> offsets =
      input.legacySmartStitching ? computeAlignmentOffsets(keptTiles, input.diagnostics, input.alignmentSearchPixels,
                                                           true, Pe, s)
                                 : QMap<qint64, qint64>();
  const QMap<qint64, WebCaptureStitchBoundarySelection> selections =
      selectBoundaries(keptTiles, offsets, input.diagnostics, Pe, s);
  QMap<qint64, qint64> seams;
  for (auto it = selections.constBegin(); it != selections.constEnd(); ++it) seams.insert(it.key(), it->boundaryY);

  QList<WebCaptureTileSectionLedger> keptLedgers;
  for (const WebCaptureTileSectionLedger& ledger : input.sectionLedgers)
    if (keptByIndex.contains(ledger.tileIndex)) keptLedgers.append(ledger);
  const WebCaptureSectionLedgerStitch::Crops ledger =
      WebCaptureSectionLedgerStitch::crops(keptLedgers, kept.tiles, s, input.effectiveViewportHeight);
  logDiagnostic(input.diagnostics, QStringLiteral("section-ledger crops leading=%1 trailing=%2")
                                       .arg(cropMapText(ledger.leading), cropMapText(ledger.trailing)));

  // Nor wider than the tiles: a page wider than the view is shown as far as the view reaches, as
  // a window that wide shows it; the columns beyond were never drawn.
  qint64 tiledWidth = 0;
  for (const WebCaptureTileMetadata& tile : kept.tiles) tiledWidth = std::max(tiledWidth, tile.imagePixelSize.width);
  const double pageWidth = std::min(input.pageWidth, double(tiledWidth) / std::max(1e-6, s));

  WebCaptureStitchPlan plan;
  if (input.legacySmartStitching) {
    plan = legacyPlan(kept.tiles, offsets, seams, pageWidth, Pe, s);
  } else {
    QSet<qint64> keptIndices;
    for (const WebCaptureTileMetadata& tile : kept.tiles) keptIndices.insert(tile.index);
    const MergedCrops merged = mergeSectionLedgerCrops(chrome.headerCrops, chrome.footerCrops, ledger.leading,
                                                       ledger.trailing, keptIndices, result.notes);
    QMap<qint64, QImage> keptImages;
    for (const WebCaptureCapturedTile& tile : std::as_const(keptTiles)) keptImages.insert(tile.metadata.index, tile.image);
    const ConfirmedCrops crops =
        confirmCrops(kept.tiles, keptImages, merged.headerCrops, merged.footerCrops, result.notes);
    PlanInput planInput;
    planInput.tiles = kept.tiles;
    planInput.overlapPixels = input.overlapPixels;
    planInput.seams = seams;
    planInput.headerCrops = crops.headerCrops;
    planInput.footerCrops = crops.footerCrops;
    planInput.pageWidth = pageWidth;
    planInput.pageHeight = Pe;
    planInput.scale = s;
    planInput.viewportHeight = input.effectiveViewportHeight;
    plan = WebCaptureStitchPlanner::plan(planInput);
  }
  logStitchPlan(plan, input.diagnostics);
  result.image = composeStitchedImage(keptTiles, plan, selections, input.markers, input.legacySmartStitching,
                                      input.canvasAllocator);
  if (!result.image) result.notes.clear();  // nothing of a failed assembly survives
  return result;
}

}  // namespace WebCaptureStitchAssembly
