#include "web/capture/fullpage/stitch/web_capture_stitch_planner.h"

#include "web/capture/fullpage/stitch/web_capture_pixel_math.h"

#include <algorithm>
#include <cmath>

using WebCaptureStitchPlanner::AdjustedTile;

QString WebCapturePixelRect::description() const {
  return QStringLiteral("WebCapturePixelRect(x: %1, y: %2, width: %3, height: %4)").arg(x).arg(y).arg(width).arg(height);
}

namespace WebCaptureStitchPlanner {

QList<WebCaptureTileMetadata> sortedByPhysicalY(QList<WebCaptureTileMetadata> tiles) {
  std::stable_sort(tiles.begin(), tiles.end(),
                   [](const WebCaptureTileMetadata& a, const WebCaptureTileMetadata& b) { return a.physicalY < b.physicalY; });
  return tiles;
}

Stride strideInPixels(qint64 overlapPixels, double viewportHeight, double scale) {
  const qint64 vp = webCaptureNear(viewportHeight * scale);
  const qint64 v = std::max<qint64>(vp, 1);
  const qint64 stride = v - std::min<qint64>(v - 1, std::max<qint64>(overlapPixels, 0));
  return {std::max<qint64>(stride, 1), vp};
}

namespace {

double onGrid(double y, double scale) {
  return scale > 0 ? double(webCaptureNear(scale * y)) / scale : double(webCaptureNear(y));
}

}  // namespace

QList<double> scrollStops(qint64 overlapPixels, double documentHeight, double viewportHeight, double maxScrollY,
                          double scale) {
  if (!(documentHeight > viewportHeight) || !(viewportHeight > 0) || !std::isfinite(scale)) return {0};
  const double e = std::max(scale, 1.0);
  const qint64 vp = webCaptureNear(viewportHeight * scale);
  const qint64 usedOverlap = std::min<qint64>(std::max<qint64>(vp, 1) - 1, std::max<qint64>(overlapPixels, 0));
  const double step = std::max(viewportHeight - double(usedOverlap) / e, 1.0 / e);
  const double half = 0.5 / e;
  const double limit = std::isfinite(maxScrollY) ? std::max(maxScrollY, 0.0) : 0.0;
  const qint64 stridePx = strideInPixels(overlapPixels, viewportHeight, scale).stride;

  QList<double> stops{0};
  double y = 0;
  while (limit - half > y) {
    y = std::min(y + step, limit);
    const double candidate = onGrid(y, scale);
    const double last = stops.last();
    if (std::fabs(candidate - last) <= half) break;
    if (webCaptureNear(scale * candidate) - webCaptureNear(scale * last) < stridePx) break;
    stops.append(candidate);
  }
  if (documentHeight - half > viewportHeight + stops.last()) {
    const double f = webCaptureRoundToPixelGrid(limit, scale).value;
    if (f > stops.last() + half) stops.append(f);
  }
  QList<double> unique;
  QSet<qint64> rows;
  for (const double stop : std::as_const(stops)) {
    const qint64 p = webCaptureNear(std::max(stop, 0.0) * scale);
    if (rows.contains(p)) continue;
    rows.insert(p);
    unique.append(scale > 1 ? double(p) / scale : double(p));
  }
  if (unique.isEmpty()) unique.append(0);
  return unique;
}

namespace {

qint64 clampedCrop(qint64 height, const WebCaptureRowCrops& crops, qint64 index) {
  return std::min(std::max<qint64>(height - 1, 0), std::max<qint64>(crops.value(index, 0), 0));
}

qint64 overlapRows(qint64 canvasHeight, qint64 y, qint64 h, qint64 previousY, qint64 previousH) {
  return std::max<qint64>(0, std::min({canvasHeight, y + h, previousY + previousH}) -
                                 std::max<qint64>({previousY, y, 0}));
}

}  // namespace

WebCaptureStitchPlan plan(const PlanInput& input) {
  WebCaptureStitchPlan result;
  result.scale = input.scale;
  const qint64 W = std::max<qint64>(1, webCaptureNear(input.pageWidth * input.scale));
  const qint64 H = std::max<qint64>(1, webCaptureNear(input.pageHeight * input.scale));
  result.outputWidth = W;
  result.outputHeight = H;
  const QList<WebCaptureTileMetadata> tiles = sortedByPhysicalY(input.tiles);
  const qsizetype n = tiles.size();
  if (n == 0) return result;

  QList<qint64> seams;
  if (n >= 2) {
    const Stride stride = strideInPixels(input.overlapPixels, input.viewportHeight, input.scale);
    for (qsizetype i = 0; i + 1 < n; ++i) {
      const WebCaptureTileMetadata& upper = tiles[i];
      const WebCaptureTileMetadata& lower = tiles[i + 1];
      const qint64 u = upper.physicalY, hu = upper.imagePixelSize.height;
      const qint64 c = lower.physicalY, hc = lower.imagePixelSize.height;
      const qint64 top = std::max<qint64>({u, c, 0});
      const qint64 upperBottom = u + hu;
      const qint64 limit = std::min({H, c + hc, upperBottom});
      const qint64 head = clampedCrop(hc, input.headerCrops, lower.index);
      const qint64 start = c + head;
      const qint64 foot = clampedCrop(hu, input.footerCrops, upper.index);
      const qint64 end = upperBottom - foot;
      const qint64 previousSeam = seams.isEmpty() ? 0 : seams.last();
      qint64 seam;
      if (head > 0 && top < start && top < limit) {
        seam = std::min(start, std::max(top + 1, limit - 1));
      } else if (foot > 0 && ((top < end && end < limit) || (end > previousSeam && end < c))) {
        seam = end;
      } else if (const auto s = input.seams.constFind(lower.index);
                 top < limit && s != input.seams.constEnd() && top < *s && *s < limit) {
        seam = *s;
      } else if (i + 2 == n && c - u < stride.stride) {
        seam = std::min({H, upperBottom, u + stride.viewportPixels});
      } else {
        seam = c;
      }
      seam = std::max(seam, seams.isEmpty() ? 1 : previousSeam + 1);
      seam = std::min(seam, H - 1);
      seams.append(seam);
    }
  }
  result.boundaries = seams;

  for (qsizetype i = 0; i < n; ++i) {
    const WebCaptureTileMetadata& tile = tiles[i];
    const qint64 y = tile.physicalY, w = tile.imagePixelSize.width, h = tile.imagePixelSize.height;
    const qint64 head = clampedCrop(h, input.headerCrops, tile.index);
    const qint64 bandTop = std::max<qint64>({i == 0 ? 0 : seams[i - 1], y + head, 0});
    const qint64 bandBottom = std::min({y + h, H, i + 1 < n ? seams[i] : H});
    const qint64 rows = bandBottom - bandTop;
    if (rows <= 0) continue;
    WebCaptureStitchEntry entry;
    entry.tileIndex = tile.index;
    const qint64 width = std::min(w, W);
    entry.sourceRect = {0, std::max<qint64>(0, bandTop - y), width, rows};
    entry.drawRect = {0, H - bandBottom, width, rows};
    entry.adjustedPhysicalY = y;
    entry.alignmentOffset = 0;
    entry.overlapWithPrevious =
        i > 0 ? overlapRows(H, y, h, tiles[i - 1].physicalY, tiles[i - 1].imagePixelSize.height) : 0;
    result.entries.append(entry);
  }
  return result;
}

QList<qint64> legacyBoundaries(const QList<AdjustedTile>& tiles, qint64 canvasHeight,
                               const QMap<qint64, qint64>& seams) {
  QList<qint64> result;
  for (qsizetype i = 0; i + 1 < tiles.size(); ++i) {
    const qint64 a = tiles[i].adjustedTopY, ha = tiles[i].metadata.imagePixelSize.height;
    const qint64 b = tiles[i + 1].adjustedTopY, hb = tiles[i + 1].metadata.imagePixelSize.height;
    const qint64 top = std::max<qint64>({a, b, 0});
    const qint64 bottom = std::min({b + hb, a + ha, canvasHeight});
    qint64 seam;
    if (bottom > top) {
      seam = top + (bottom - top) / 2;
      const auto s = seams.constFind(tiles[i + 1].metadata.index);
      if (bottom - top >= 3 && s != seams.constEnd() && top < *s && *s < bottom) seam = *s;
    } else {
      seam = std::min(canvasHeight, a + ha);
    }
    seam = std::max(seam, result.isEmpty() ? 1 : result.last() + 1);
    seam = std::min(seam, canvasHeight - 1);
    result.append(seam);
  }
  return result;
}

WebCaptureStitchPlan legacyPlan(const QList<WebCaptureTileMetadata>& tiles, const QMap<qint64, qint64>& offsets,
                                const QMap<qint64, qint64>& seams, double pageWidth, double pageHeight, double scale) {
  WebCaptureStitchPlan result;
  result.scale = scale;
  const qint64 W = std::max<qint64>(1, webCaptureNear(pageWidth * scale));
  const qint64 H = std::max<qint64>(1, webCaptureNear(pageHeight * scale));
  result.outputWidth = W;
  result.outputHeight = H;
  QList<AdjustedTile> adjusted;
  for (const WebCaptureTileMetadata& tile : sortedByPhysicalY(tiles)) {
    const qint64 offset = offsets.value(tile.index, 0);
    adjusted.append({tile, tile.physicalY + offset, offset});
  }
  result.boundaries = legacyBoundaries(adjusted, H, seams);
  const QList<qint64>& boundaries = result.boundaries;
  for (qsizetype i = 0; i < adjusted.size(); ++i) {
    const AdjustedTile& tile = adjusted[i];
    const qint64 y = tile.adjustedTopY, w = tile.metadata.imagePixelSize.width, h = tile.metadata.imagePixelSize.height;
    const qint64 bandTop = std::max<qint64>({i == 0 ? 0 : boundaries[i - 1], y, 0});
    const qint64 bandBottom = std::min({y + h, H, i + 1 < adjusted.size() ? boundaries[i] : H});
    const qint64 rows = bandBottom - bandTop;
    if (rows <= 0) continue;
    WebCaptureStitchEntry entry;
    entry.tileIndex = tile.metadata.index;
    const qint64 width = std::min(w, W);
    entry.sourceRect = {0, std::max<qint64>(0, bandTop - y), width, rows};
    entry.drawRect = {0, H - bandBottom, width, rows};
    entry.adjustedPhysicalY = y;
    entry.alignmentOffset = tile.alignmentOffset;
    entry.overlapWithPrevious =
        i > 0 ? overlapRows(H, y, h, adjusted[i - 1].adjustedTopY, adjusted[i - 1].metadata.imagePixelSize.height) : 0;
    result.entries.append(entry);
  }
  return result;
}

}  // namespace WebCaptureStitchPlanner
