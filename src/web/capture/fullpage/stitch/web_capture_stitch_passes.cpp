// The passes over neighbouring tiles (legacy alignment, seam search), the section-ledger merge
// and the plan's diagnostic lines.
#include "web/capture/fullpage/stitch/web_capture_pixel_math.h"
#include "web/capture/fullpage/stitch/web_capture_reply_values.h"
#include "web/capture/fullpage/stitch/web_capture_stitch_assembly.h"

#include <algorithm>

namespace {

QList<WebCaptureCapturedTile> sortedTiles(QList<WebCaptureCapturedTile> tiles, const QMap<qint64, qint64>& offsets) {
  std::stable_sort(tiles.begin(), tiles.end(), [&](const WebCaptureCapturedTile& a, const WebCaptureCapturedTile& b) {
    return a.metadata.physicalY + offsets.value(a.metadata.index, 0) <
           b.metadata.physicalY + offsets.value(b.metadata.index, 0);
  });
  return tiles;
}

void replaceNote(QStringList& notes, const QStringList& removed, const QString& appended) {
  notes.erase(std::remove_if(notes.begin(), notes.end(), [&](const QString& note) { return removed.contains(note); }),
              notes.end());
  notes.append(appended);
}

}  // namespace

namespace WebCaptureStitchAssembly {

bool isConfidentAlignment(const WebCaptureStitchPlanner::AlignmentResult& r) {
  using WebCaptureStitchPlanner::kNoScore;
  if (r.zeroScore == kNoScore || r.bestScore == kNoScore || r.offset == 0) return false;
  const qint64 gain = r.zeroScore - r.bestScore;
  return r.zeroScore < 30 ? gain >= 6 : gain >= r.zeroScore / 5;
}

QMap<qint64, qint64> computeAlignmentOffsets(const QList<WebCaptureCapturedTile>& unsorted, bool diagnostics,
                                             qint64 searchPixels, bool enabled, double pageHeight, double scale) {
  QMap<qint64, qint64> offsets;
  if (searchPixels <= 0 || !enabled || unsorted.size() < 2) return offsets;
  const qint64 L = std::max<qint64>(1, webCaptureNear(pageHeight * scale));
  const QList<WebCaptureCapturedTile> tiles = sortedTiles(unsorted, {});
  for (qsizetype i = 0; i + 1 < tiles.size(); ++i) {
    const WebCaptureCapturedTile& upper = tiles[i];
    const WebCaptureCapturedTile& lower = tiles[i + 1];
    const auto result = WebCaptureStitchPlanner::alignmentOffset(upper.image, upper.metadata.physicalY, lower.image,
                                                                 lower.metadata.physicalY, L, -searchPixels,
                                                                 searchPixels);
    const bool confident = isConfidentAlignment(result);
    if (confident) offsets.insert(lower.metadata.index, result.offset);
    logDiagnostic(diagnostics, QStringLiteral("alignment tile=%1 previous=%2 offset=%3 candidate=%4 bestScore=%5 "
                                              "zeroScore=%6 confident=%7")
                                   .arg(lower.metadata.index)
                                   .arg(upper.metadata.index)
                                   .arg(confident ? result.offset : 0)
                                   .arg(result.offset)
                                   .arg(result.bestScore)
                                   .arg(result.zeroScore)
                                   .arg(confident ? QStringLiteral("true") : QStringLiteral("false")));
  }
  return offsets;
}

QMap<qint64, WebCaptureStitchBoundarySelection> selectBoundaries(const QList<WebCaptureCapturedTile>& unsorted,
                                                                  const QMap<qint64, qint64>& offsets,
                                                                  bool diagnostics, double pageHeight, double scale) {
  QMap<qint64, WebCaptureStitchBoundarySelection> selections;
  if (unsorted.size() < 2) return selections;
  const qint64 L = std::max<qint64>(1, webCaptureNear(pageHeight * scale));
  const QList<WebCaptureCapturedTile> tiles = sortedTiles(unsorted, offsets);
  for (qsizetype i = 0; i + 1 < tiles.size(); ++i) {
    const WebCaptureCapturedTile& upper = tiles[i];
    const WebCaptureCapturedTile& lower = tiles[i + 1];
    const qint64 P = upper.metadata.physicalY + offsets.value(upper.metadata.index, 0);
    const qint64 C = lower.metadata.physicalY + offsets.value(lower.metadata.index, 0);
    const auto selection = WebCaptureStitchPlanner::selectBoundary(upper.image, upper.metadata.index, P, lower.image,
                                                                   lower.metadata.index, C, L);
    if (!selection) continue;
    selections.insert(lower.metadata.index, *selection);
    logDiagnostic(diagnostics, QStringLiteral("boundary tile=%1 previous=%2 y=%3 fallback=%4 score=%5 samples=%6 "
                                              "blendRadius=%7")
                                   .arg(selection->currentTileIndex)
                                   .arg(selection->previousTileIndex)
                                   .arg(selection->boundaryY)
                                   .arg(selection->fallbackBoundaryY)
                                   .arg(selection->averageDistance)
                                   .arg(selection->sampleCount)
                                   .arg(selection->blendRadius));
  }
  return selections;
}

MergedCrops mergeSectionLedgerCrops(const WebCaptureRowCrops& headerCrops, const WebCaptureRowCrops& footerCrops,
                                    const WebCaptureRowCrops& leadingCrops, const WebCaptureRowCrops& trailingCrops,
                                    const QSet<qint64>& keptTiles, QStringList& notes) {
  MergedCrops merged{headerCrops, footerCrops};
  // QMap walks its keys in ascending order.
  for (auto it = leadingCrops.constBegin(); it != leadingCrops.constEnd(); ++it) {
    if (!keptTiles.contains(it.key()) || it.value() <= 0) continue;
    merged.headerCrops.insert(it.key(), it.value());
    const QString repeated = QStringLiteral("Repeated sticky or fixed header cropped from tile %1.").arg(it.key());
    replaceNote(notes, {repeated, QStringLiteral("Clipped header removed from tile %1.").arg(it.key())}, repeated);
  }
  for (auto it = trailingCrops.constBegin(); it != trailingCrops.constEnd(); ++it) {
    if (!keptTiles.contains(it.key()) || it.value() <= 0) continue;
    merged.footerCrops.insert(it.key(), it.value());
    const QString repeated = QStringLiteral("Repeated sticky or fixed footer cropped from tile %1.").arg(it.key());
    replaceNote(notes, {repeated}, repeated);
  }
  return merged;
}

void logStitchPlan(const WebCaptureStitchPlan& plan, bool diagnostics) {
  if (!diagnostics) return;
  QStringList seams;
  for (const qint64 seam : plan.boundaries) seams << QString::number(seam);
  logDiagnostic(true, QStringLiteral("stitch output=%1x%2 scale=%3 boundaries=[%4]")
                          .arg(plan.outputWidth)
                          .arg(plan.outputHeight)
                          .arg(webCaptureDecimalText(plan.scale), seams.join(QStringLiteral(", "))));
  for (const WebCaptureStitchEntry& entry : plan.entries)
    logDiagnostic(true, QStringLiteral("stitch-entry tile=%1 source=%2 draw=%3 adjustedY=%4 overlapPrevious=%5 "
                                       "alignment=%6")
                            .arg(entry.tileIndex)
                            .arg(entry.sourceRect.description(), entry.drawRect.description())
                            .arg(entry.adjustedPhysicalY)
                            .arg(entry.overlapWithPrevious)
                            .arg(entry.alignmentOffset));
}

}  // namespace WebCaptureStitchAssembly
