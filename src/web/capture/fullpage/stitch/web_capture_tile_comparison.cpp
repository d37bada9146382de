// How two neighbouring tiles are compared pixel by pixel: the legacy alignment search and the
// seam search inside their overlap. Both sample; neither reads whole tiles.
#include "web/capture/fullpage/stitch/web_capture_pixel_reader.h"
#include "web/capture/fullpage/stitch/web_capture_stitch_planner.h"

#include <algorithm>
#include <cstdlib>

namespace {

qint64 colourDistance(const WebCapturePixelReader& ra, const uchar* a, const WebCapturePixelReader& rb, const uchar* b) {
  return std::abs(int(a[ra.red()]) - int(b[rb.red()])) + std::abs(int(a[ra.green()]) - int(b[rb.green()])) +
         std::abs(int(a[ra.blue()]) - int(b[rb.blue()]));
}

struct BandScore {
  qint64 score = 0;
  qint64 samples = 0;
};

// Mean distance of rows [top, bottom) stepping `rowStep`, columns stepping `columnStep`; the
// upper tile's first row is `upperTop`, the lower one's `lowerTop`.
BandScore scoreBand(const WebCapturePixelReader& upper, qint64 upperTop, const WebCapturePixelReader& lower,
                    qint64 lowerTop, qint64 top, qint64 bottom, qint64 rowStep, qint64 width, qint64 columnStep) {
  qint64 sum = 0, samples = 0;
  for (qint64 y = top; y < bottom; y += rowStep) {
    for (qint64 x = 0; x < width; x += columnStep) {
      sum += colourDistance(upper, upper.pixel(x, y - upperTop), lower, lower.pixel(x, y - lowerTop));
      ++samples;
    }
  }
  return {samples > 0 ? sum / samples : 0, samples};
}

}  // namespace

namespace WebCaptureStitchPlanner {

AlignmentResult alignmentOffset(const QImage& upperImage, qint64 P, const QImage& lowerImage, qint64 C, qint64 L,
                                qint64 from, qint64 to) {
  const auto upper = WebCapturePixelReader::make(upperImage);
  const auto lower = WebCapturePixelReader::make(lowerImage);
  if (!upper || !lower) return {};
  const qint64 w = std::min(upper->width(), lower->width());
  if (w == 0) return {};
  const qint64 Hp = upper->height(), Hc = lower->height();
  const qint64 columnStep = w >= 32 ? w / 32 : 1;

  auto scoreAt = [&](qint64 d) -> std::optional<BandScore> {
    const qint64 top = std::max<qint64>({P, C + d, 0});
    const qint64 bottom = std::min({C + d + Hc, P + Hp, L});
    if (bottom - top < 4) return std::nullopt;
    const qint64 rows = bottom - top;
    const qint64 rowStep = rows < 24 ? 1 : rows / 24;
    return scoreBand(*upper, P, *lower, C + d, top, bottom, rowStep, w, columnStep);
  };

  AlignmentResult result;
  bool found = false;
  for (qint64 d = from; d <= to; ++d) {
    const auto score = scoreAt(d);
    if (!score) continue;
    if (d == 0) result.zeroScore = score->score;
    const bool better = !found || score->score < result.bestScore ||
                        (score->score == result.bestScore && std::llabs(d) < std::llabs(result.offset));
    if (better) {
      result.offset = d;
      result.bestScore = score->score;
      result.samples = score->samples;
      found = true;
    }
  }
  if (0 < from || 0 > to) {
    if (const auto zero = scoreAt(0)) result.zeroScore = zero->score;
  }
  if (!found) return {0, kNoScore, result.zeroScore, 0};
  return result;
}

std::optional<WebCaptureStitchBoundarySelection> selectBoundary(const QImage& upperImage, qint64 upperIndex, qint64 P,
                                                                const QImage& lowerImage, qint64 lowerIndex, qint64 C,
                                                                qint64 L) {
  const auto upper = WebCapturePixelReader::make(upperImage);
  const auto lower = WebCapturePixelReader::make(lowerImage);
  if (!upper || !lower) return std::nullopt;
  const qint64 w = std::min(upper->width(), lower->width());
  if (w == 0) return std::nullopt;
  const qint64 end = std::min(C + lower->height(), P + upper->height());
  const qint64 limit = std::min(L, end);
  const qint64 top = std::max<qint64>({P, C, 0});
  const qint64 overlap = limit - top;
  if (overlap < 24) return std::nullopt;
  const qint64 columnStep = std::max<qint64>(w, 64) / 64;
  auto scoreRow = [&](qint64 r) {
    return scoreBand(*upper, P, *lower, C, std::max(top, r - 1), std::min(r + 2, end), 1, w, columnStep);
  };

  const qint64 fallback = top + overlap / 2;
  const BandScore middle = scoreRow(fallback);
  const qint64 margin = std::min((overlap - 2) / 3, overlap <= 64 ? qint64(8) : overlap / 8);
  const qint64 first = top + margin, last = limit - margin;
  if (first >= last) return std::nullopt;
  const qint64 step = std::max<qint64>(1, (last - first) / 72);
  qint64 bestRow = fallback;
  BandScore best = middle;
  for (qint64 r = first; r < last; r += step) {
    const BandScore score = scoreRow(r);
    if (score.score < best.score) {
      best = score;
      bestRow = r;
    }
  }
  const qint64 gain = middle.score - best.score;
  const bool accepted = best.score <= 36 && (middle.score <= 15 ? gain >= 4 : gain >= middle.score / 4);
  if (!accepted) return std::nullopt;

  const qint64 edge = std::min(bestRow - top, limit - bestRow);
  return WebCaptureStitchBoundarySelection{upperIndex, lowerIndex,  bestRow,
                                           fallback,   best.score,  best.samples,
                                           blendRadius(overlap, best.score, edge)};
}

qint64 blendRadius(qint64 overlap, qint64 bestScore, qint64 edge) {
  if (bestScore > 20 || edge < 8) return 0;
  if (overlap < 96) return 8;
  if (overlap < 144) return std::min(edge, overlap / 12);
  return std::min<qint64>(edge, 12);
}

}  // namespace WebCaptureStitchPlanner
