#include "markup/redaction_effects.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

std::atomic<bool> g_redactionEffectsFail{false};

// Widths of three boxes whose succession approximates a Gaussian of this sigma.
std::array<int, 3> boxWidthsForSigma(qreal sigma) {
  constexpr int passes = 3;
  const qreal ideal = std::sqrt(12 * sigma * sigma / passes + 1);
  int lower = static_cast<int>(std::floor(ideal));
  if (lower % 2 == 0) --lower;
  lower = std::max(lower, 1);
  const int upper = lower + 2;
  const qreal mIdeal = (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) / (-4.0 * lower - 4);
  const int m = static_cast<int>(std::lround(mIdeal));
  std::array<int, 3> widths{};
  for (int i = 0; i < passes; ++i) widths[i] = i < m ? lower : upper;
  return widths;
}

// Rounded division by the window width as a multiply: exact for every sum a box can reach.
struct BoxDivider {
  explicit BoxDivider(int window)
      : half(quint32(window / 2)), multiplier((quint64(1) << 32) / quint64(window) + 1) {}
  uchar operator()(quint32 sum) const { return uchar(((quint64(sum) + half) * multiplier) >> 32); }
  quint32 half;
  quint64 multiplier;
};

// One horizontal box pass of every row, edges repeated. The four bytes of a pixel are blurred
// alike, whatever their order: premultiplied values stay premultiplied.
void horizontalBoxPass(const QImage& from, QImage& to, int radius, std::vector<uchar>& padded) {
  const int width = from.width();
  const BoxDivider divide(2 * radius + 1);
  padded.resize(std::size_t(width + 2 * radius + 1) * 4);
  for (int y = 0; y < from.height(); ++y) {
    // The row with its edge pixels repeated radius times on each side (and one more on the
    // right for the last step's look-ahead): the sliding window then needs no bounds checks.
    const uchar* in = from.constScanLine(y);
    for (int i = 0; i < radius; ++i) std::memcpy(&padded[std::size_t(i) * 4], in, 4);
    std::memcpy(&padded[std::size_t(radius) * 4], in, std::size_t(width) * 4);
    for (int i = radius + width; i < width + 2 * radius + 1; ++i) std::memcpy(&padded[std::size_t(i) * 4], in + (width - 1) * 4, 4);
    uchar* out = to.scanLine(y);
    quint32 sum[4] = {0, 0, 0, 0};
    for (int i = 0; i < 2 * radius + 1; ++i)
      for (int c = 0; c < 4; ++c) sum[c] += padded[std::size_t(i) * 4 + c];
    for (int x = 0; x < width; ++x) {
      const uchar* incoming = &padded[std::size_t(x + 2 * radius + 1) * 4];
      const uchar* outgoing = &padded[std::size_t(x) * 4];
      for (int c = 0; c < 4; ++c) {
        out[x * 4 + c] = divide(sum[c]);
        sum[c] += quint32(incoming[c]) - quint32(outgoing[c]);
      }
    }
  }
}

// One vertical box pass, a whole row at a time so that memory is read in order.
void verticalBoxPass(const QImage& from, QImage& to, int radius, std::vector<quint32>& sums) {
  const int height = from.height();
  const qsizetype bytes = qsizetype(from.width()) * 4;
  const BoxDivider divide(2 * radius + 1);
  const auto row = [&](int y) { return from.constScanLine(std::clamp(y, 0, height - 1)); };
  std::fill(sums.begin(), sums.end(), 0);
  for (int i = -radius; i <= radius; ++i) {
    const uchar* in = row(i);
    for (qsizetype b = 0; b < bytes; ++b) sums[b] += in[b];
  }
  for (int y = 0; y < height; ++y) {
    uchar* out = to.scanLine(y);
    for (qsizetype b = 0; b < bytes; ++b) out[b] = divide(sums[b]);
    const uchar* incoming = row(y + radius + 1);
    const uchar* outgoing = row(y - radius);
    for (qsizetype b = 0; b < bytes; ++b) sums[b] += quint32(incoming[b]) - quint32(outgoing[b]);
  }
}

}  // namespace

namespace RedactionEffects {

void setFailureForTesting(bool fail) { g_redactionEffectsFail = fail; }

int mosaicBlockSize(qreal blockSize) {
  const int rounded = static_cast<int>(std::lround(blockSize));
  return rounded < 5 ? 4 : rounded;
}

QImage mosaic(const QImage& image, qreal blockSize) {
  if (g_redactionEffectsFail || image.isNull()) return {};
  const int b = mosaicBlockSize(blockSize);
  const int width = image.width(), height = image.height();
  const int w1 = width / b, h1 = height / b;
  const int c1 = w1 < 2 ? 1 : w1, d1 = h1 < 2 ? 1 : h1;
  const QImage small = image.scaled(c1, d1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const int c2 = w1 < 2 ? 1 : c1 / 2, d2 = h1 < 2 ? 1 : d1 / 2;
  const QImage smaller = small.scaled(c2, d2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (small.isNull() || smaller.isNull()) return {};
  QImage result = smaller.scaled(std::max(width, 1), std::max(height, 1), Qt::IgnoreAspectRatio, Qt::FastTransformation);
  return result.isNull() ? QImage() : result;
}

QImage gaussianBlur(const QImage& image, qreal sigma) {
  if (g_redactionEffectsFail || image.isNull()) return {};
  QImage work = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage spare(work.size(), QImage::Format_ARGB32_Premultiplied);
  if (work.isNull() || spare.isNull()) return {};
  work.detach();
  std::vector<quint32> sums(std::size_t(work.width()) * 4);
  std::vector<uchar> padded;
  for (int boxWidth : boxWidthsForSigma(std::max<qreal>(sigma, 0))) {
    const int radius = (boxWidth - 1) / 2;
    if (radius <= 0) continue;
    horizontalBoxPass(work, spare, radius, padded);
    verticalBoxPass(spare, work, radius, sums);
  }
  return work;
}

}  // namespace RedactionEffects
