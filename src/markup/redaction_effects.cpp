#include "markup/redaction_effects.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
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

// One box pass along a line of `count` pixels `stride` apart (in pixels), edges repeated.
void boxLine(const quint32* in, quint32* out, int count, qsizetype stride, int radius) {
  if (radius <= 0 || count <= 0) {
    for (int i = 0; i < count; ++i) out[i * stride] = in[i * stride];
    return;
  }
  const auto at = [&](int index) { return in[qsizetype(std::clamp(index, 0, count - 1)) * stride]; };
  const int window = 2 * radius + 1;
  quint32 sums[4] = {0, 0, 0, 0};
  for (int i = -radius; i <= radius; ++i) {
    const quint32 pixel = at(i);
    for (int c = 0; c < 4; ++c) sums[c] += (pixel >> (8 * c)) & 0xff;
  }
  for (int i = 0; i < count; ++i) {
    quint32 value = 0;
    for (int c = 0; c < 4; ++c) value |= ((sums[c] + window / 2) / window) << (8 * c);
    out[qsizetype(i) * stride] = value;
    const quint32 incoming = at(i + radius + 1), outgoing = at(i - radius);
    for (int c = 0; c < 4; ++c) sums[c] += ((incoming >> (8 * c)) & 0xff) - ((outgoing >> (8 * c)) & 0xff);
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
  if (work.isNull()) return {};
  const int width = work.width(), height = work.height();
  std::vector<quint32> a(qsizetype(width) * height), b(a.size());
  for (int y = 0; y < height; ++y) {
    const auto* line = reinterpret_cast<const quint32*>(work.constScanLine(y));
    std::copy(line, line + width, a.begin() + qsizetype(y) * width);
  }
  for (int boxWidth : boxWidthsForSigma(std::max<qreal>(sigma, 0))) {
    const int radius = (boxWidth - 1) / 2;
    for (int y = 0; y < height; ++y) boxLine(a.data() + qsizetype(y) * width, b.data() + qsizetype(y) * width, width, 1, radius);
    for (int x = 0; x < width; ++x) boxLine(b.data() + x, a.data() + x, height, width, radius);
  }
  for (int y = 0; y < height; ++y) {
    std::copy(a.begin() + qsizetype(y) * width, a.begin() + qsizetype(y + 1) * width, reinterpret_cast<quint32*>(work.scanLine(y)));
  }
  return work;
}

}  // namespace RedactionEffects
