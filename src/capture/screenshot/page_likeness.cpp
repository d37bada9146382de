#include "capture/screenshot/page_likeness.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <tuple>
#include <vector>

namespace PageLikeness {
namespace {

// What is compared is no larger than this on its long side: fine enough for the strokes of words
// on a full page, and some tens of milliseconds a way of placing.
constexpr int kWorkingSide = 768;
// From here on a page's detail follows the picture's too closely for it to be told apart. Copies
// made any of the ways tried come out at 0.75 and above (a small dithered black and white one
// lowest); different pages of one layout (two pages of a letter, two screens of one program)
// below 0.5.
constexpr double kShowsThePicture = 0.5;
// From here on no other way of placing it could follow the picture more closely by much.
constexpr double kSurelyThePicture = 0.9;
// Less detail than this (a variance, in 8-bit steps squared) is none: a blank page, a smooth
// gradient.
constexpr double kNoDetail = 1.0;
// How far apart two colours of one bar may be (JPEG noise, a scanner's grain).
constexpr int kBarTolerance = 24;

// Red, green, blue and their luma, as floats, row after row.
struct Planes {
  int width = 0;
  int height = 0;
  std::array<std::vector<float>, 4> samples;
};

Planes planesOf(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  Planes planes;
  planes.width = rgb.width();
  planes.height = rgb.height();
  for (auto& plane : planes.samples) plane.resize(size_t(planes.width) * size_t(planes.height));
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) {
      const size_t at = size_t(y) * size_t(planes.width) + size_t(x);
      planes.samples[0][at] = float(qRed(line[x]));
      planes.samples[1][at] = float(qGreen(line[x]));
      planes.samples[2][at] = float(qBlue(line[x]));
      planes.samples[3][at] = 0.299f * float(qRed(line[x])) + 0.587f * float(qGreen(line[x])) + 0.114f * float(qBlue(line[x]));
    }
  }
  return planes;
}

// Each sample the mean of the three by three around it (those inside the picture, at its edges).
void smooth(std::vector<float>& plane, int width, int height) {
  if (width < 2 || height < 2) return;
  std::vector<float> across(plane.size());
  constexpr float kThird = 1.0f / 3.0f;
  for (int y = 0; y < height; ++y) {
    const float* in = plane.data() + size_t(y) * size_t(width);
    float* out = across.data() + size_t(y) * size_t(width);
    out[0] = (in[0] + in[1]) * 0.5f;
    for (int x = 1; x + 1 < width; ++x) out[x] = (in[x - 1] + in[x] + in[x + 1]) * kThird;
    out[width - 1] = (in[width - 2] + in[width - 1]) * 0.5f;
  }
  const size_t row = size_t(width);
  for (int y = 0; y < height; ++y) {
    const float* above = across.data() + size_t(std::max(0, y - 1)) * row;
    const float* here = across.data() + size_t(y) * row;
    const float* below = across.data() + size_t(std::min(height - 1, y + 1)) * row;
    float* out = plane.data() + size_t(y) * row;
    if (y == 0 || y == height - 1) {
      const float* other = y == 0 ? below : above;
      for (int x = 0; x < width; ++x) out[x] = (here[x] + other[x]) * 0.5f;
    } else {
      for (int x = 0; x < width; ++x) out[x] = (above[x] + here[x] + below[x]) * kThird;
    }
  }
}

// The detail of each plane: lightly smoothed (more for a black and white page, whose dots only
// stand for greys), less its mean over a wider area, so that where things are on the page (its
// layout, its light and dark halves) counts for nothing and the strokes of what is drawn do.
void keepDetail(Planes& planes, int smoothing, int widening, int firstPlane, int endPlane) {
  for (int p = firstPlane; p < endPlane; ++p) {
    std::vector<float>& plane = planes.samples[size_t(p)];
    for (int i = 0; i < smoothing; ++i) smooth(plane, planes.width, planes.height);
    std::vector<float> wide = plane;
    for (int i = 0; i < widening; ++i) smooth(wide, planes.width, planes.height);
    for (size_t i = 0; i < plane.size(); ++i) plane[i] -= wide[i];
  }
}

// The correlation of the page's detail with the picture's moved by (dx, dy), away from the edges
// (`margin`), where smoothing sees only one side: over the three colours together, or of the
// page's grey with one plane of the picture (its luma, or one colour a grey copy may be made of).
double correlation(const Planes& page, const Planes& picture, bool grey, int pictureChannel, int dx, int dy, int margin) {
  const int width = page.width, height = page.height;
  const int left = margin + std::max(0, -dx), right = width - margin - std::max(0, dx);
  const int top = margin + std::max(0, -dy), bottom = height - margin - std::max(0, dy);
  if (right - left < 4 || bottom - top < 4) return 0;
  double n = 0, sumA = 0, sumB = 0, sumAA = 0, sumBB = 0, sumAB = 0;
  double covariance = 0, varianceA = 0, varianceB = 0;
  const int channels = grey ? 1 : 3;
  for (int c = 0; c < channels; ++c) {
    const std::vector<float>& a = page.samples[size_t(grey ? 3 : c)];
    const std::vector<float>& b = picture.samples[size_t(grey ? pictureChannel : c)];
    n = sumA = sumB = sumAA = sumBB = sumAB = 0;
    for (int y = top; y < bottom; ++y) {
      const float* rowA = a.data() + size_t(y) * size_t(width);
      const float* rowB = b.data() + size_t(y + dy) * size_t(width) + dx;
      for (int x = left; x < right; ++x) {
        const double va = rowA[x], vb = rowB[x];
        sumA += va;
        sumB += vb;
        sumAA += va * va;
        sumBB += vb * vb;
        sumAB += va * vb;
      }
      n += right - left;
    }
    covariance += sumAB - sumA * sumB / n;
    varianceA += sumAA - sumA * sumA / n;
    varianceB += sumBB - sumB * sumB / n;
  }
  const double samples = n * channels;
  if (varianceA < kNoDetail * samples || varianceB < kNoDetail * samples) return 0;
  return covariance / std::sqrt(varianceA * varianceB);
}

// The six ways a page's red, green and blue may be made of the picture's.
constexpr std::array<std::array<int, 3>, 6> kChannelOrders{
    {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}, {0, 2, 1}, {1, 2, 0}, {2, 0, 1}}};

// How a colour page's detail follows the picture's moved by (dx, dy): at its closest over the
// orders its colours may be in, or in lightness alone (a page in colours of its own), whichever
// follows more closely. Signed as `correlation`.
struct Following {
  double r = 0;
  int order = 0;  // into kChannelOrders
  bool lightnessOnly = false;
};

Following colourCorrelation(const Planes& page, const Planes& picture, int dx, int dy, int margin) {
  Following best;
  const int width = page.width, height = page.height;
  const int left = margin + std::max(0, -dx), right = width - margin - std::max(0, dx);
  const int top = margin + std::max(0, -dy), bottom = height - margin - std::max(0, dy);
  if (right - left < 4 || bottom - top < 4) return best;
  // Sums of each colour, and of the products of each two, over both sides and across them.
  double n = 0, sumA[3] = {}, sumB[3] = {}, sumAA[3][3] = {}, sumBB[3][3] = {}, sumAB[3][3] = {};
  for (int y = top; y < bottom; ++y) {
    const size_t rowA = size_t(y) * size_t(width), rowB = size_t(y + dy) * size_t(width) + size_t(dx);
    for (int x = left; x < right; ++x) {
      double a[3], b[3];
      for (int c = 0; c < 3; ++c) {
        a[c] = page.samples[size_t(c)][rowA + size_t(x)];
        b[c] = picture.samples[size_t(c)][rowB + size_t(x)];
        sumA[c] += a[c];
        sumB[c] += b[c];
      }
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          sumAB[i][j] += a[i] * b[j];
          if (j >= i) {
            sumAA[i][j] += a[i] * a[j];
            sumBB[i][j] += b[i] * b[j];
          }
        }
    }
    n += right - left;
  }
  double covAA[3][3], covBB[3][3], covAB[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int lo = std::min(i, j), hi = std::max(i, j);
      covAA[i][j] = sumAA[lo][hi] - sumA[lo] * sumA[hi] / n;
      covBB[i][j] = sumBB[lo][hi] - sumB[lo] * sumB[hi] / n;
      covAB[i][j] = sumAB[i][j] - sumA[i] * sumB[j] / n;
    }
  const double varianceA = covAA[0][0] + covAA[1][1] + covAA[2][2];
  const double varianceB = covBB[0][0] + covBB[1][1] + covBB[2][2];
  if (varianceA < kNoDetail * 3 * n || varianceB < kNoDetail * 3 * n) return best;
  for (int order = 0; order < int(kChannelOrders.size()); ++order) {
    double covariance = 0;
    for (int c = 0; c < 3; ++c) covariance += covAB[c][kChannelOrders[size_t(order)][size_t(c)]];
    const double r = covariance / std::sqrt(varianceA * varianceB);
    if (std::abs(r) > std::abs(best.r)) best = {r, order, false};
  }
  // The lightness of each side is a sum of its colours, and so is its detail.
  constexpr double kLuma[3] = {0.299, 0.587, 0.114};
  double covariance = 0, lightA = 0, lightB = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      covariance += kLuma[i] * kLuma[j] * covAB[i][j];
      lightA += kLuma[i] * kLuma[j] * covAA[i][j];
      lightB += kLuma[i] * kLuma[j] * covBB[i][j];
    }
  // Only where its colours do not follow the picture's in any order: the lightness of a copy in
  // the picture's own colours follows a little more closely still (less noise in it).
  if (lightA >= kNoDetail * n && lightB >= kNoDetail * n && std::abs(best.r) < kShowsThePicture)
    if (const double r = covariance / std::sqrt(lightA * lightB); std::abs(r) > std::abs(best.r)) best = {r, 0, true};
  return best;
}

// The part of `rgb` inside edges each of one colour, any colour, each row or column its own, as
// many as there are (a frame, a margin, the picture's own plain background): where a copy set
// anywhere on a page of any colour has its content, and where the picture has its own.
QRect withinPlainEdges(const QImage& rgb) {
  int top = 0, bottom = rgb.height() - 1, left = 0, right = rgb.width() - 1;
  const auto near = [](QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) < kBarTolerance && std::abs(qGreen(a) - qGreen(b)) < kBarTolerance &&
           std::abs(qBlue(a) - qBlue(b)) < kBarTolerance;
  };
  const auto rowIsPlain = [&](int y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    return std::all_of(line + left, line + right + 1, [&](QRgb p) { return near(p, line[left]); });
  };
  const auto columnIsPlain = [&](int x) {
    const QRgb first = rgb.pixel(x, top);
    for (int y = top + 1; y <= bottom; ++y)
      if (!near(rgb.pixel(x, y), first)) return false;
    return true;
  };
  for (bool peeled = true; peeled;) {
    peeled = false;
    if (top < bottom && rowIsPlain(top)) ++top, peeled = true;
    if (bottom > top && rowIsPlain(bottom)) --bottom, peeled = true;
    if (left < right && columnIsPlain(left)) ++left, peeled = true;
    if (right > left && columnIsPlain(right)) --right, peeled = true;
  }
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The colour of `rgb` around `inside`, halfway across its widest margin (past a frame, and clear
// of where `inside`, only found roughly, may be a sample or two off); white when it has none.
QRgb colourAround(const QImage& rgb, const QRect& inside) {
  const QPoint centre = inside.center();
  const int right = rgb.width() - 1 - inside.right(), bottom = rgb.height() - 1 - inside.bottom();
  const int widest = std::max({inside.left(), inside.top(), right, bottom});
  if (widest <= 0) return qRgb(255, 255, 255);
  if (widest == right) return rgb.pixel(inside.right() + (right + 1) / 2, centre.y());
  if (widest == bottom) return rgb.pixel(centre.x(), inside.bottom() + (bottom + 1) / 2);
  if (widest == inside.left()) return rgb.pixel(inside.left() / 2, centre.y());
  return rgb.pixel(centre.x(), inside.top() / 2);
}

// The part of `image` inside bars of one colour on any of its sides (its corner's), and that colour.
QRect withinBars(const QImage& rgb, QRgb* bars) {
  const QRgb corner = rgb.pixel(0, 0);
  *bars = corner;
  const auto isBar = [corner](QRgb p) {
    return std::abs(qRed(p) - qRed(corner)) < kBarTolerance && std::abs(qGreen(p) - qGreen(corner)) < kBarTolerance &&
           std::abs(qBlue(p) - qBlue(corner)) < kBarTolerance;
  };
  int top = 0, bottom = rgb.height() - 1, left = 0, right = rgb.width() - 1;
  const auto rowIsBar = [&](int y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    return std::all_of(line + left, line + right + 1, isBar);
  };
  const auto columnIsBar = [&](int x) {
    for (int y = top; y <= bottom; ++y)
      if (!isBar(rgb.pixel(x, y))) return false;
    return true;
  };
  while (top < bottom && rowIsBar(top)) ++top;
  while (bottom > top && rowIsBar(bottom)) --bottom;
  while (left < right && columnIsBar(left)) ++left;
  while (right > left && columnIsBar(right)) --right;
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

// At most twice the working side: each way of placing is scaled from this, not from the whole.
QImage reducedForComparing(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  if (std::max(rgb.width(), rgb.height()) <= 2 * kWorkingSide) return rgb;
  return rgb.scaled(2 * kWorkingSide, 2 * kWorkingSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QRect scaledRect(const QRect& rect, double x, double y) {
  const int left = int(std::lround(rect.left() * x)), top = int(std::lround(rect.top() * y));
  const int right = int(std::lround((rect.right() + 1) * x)), bottom = int(std::lround((rect.bottom() + 1) * y));
  return QRect(QPoint(left, top), QPoint(std::max(left, right - 1), std::max(top, bottom - 1)));
}

struct Look {
  bool grey = true;
  bool bilevel = true;
};

// Whether the page has no colour, and whether it has only two greys: as stored, before any
// scaling makes greys of its dots.
Look lookOf(const QImage& page) {
  const QImage rgb = page.convertToFormat(QImage::Format_RGB32);
  Look look;
  int levels[2] = {-1, -1};
  for (int y = 0; y < rgb.height() && look.grey; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) {
      const QRgb p = line[x];
      if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p)) {
        look.grey = look.bilevel = false;
        break;
      }
      if (!look.bilevel || qRed(p) == levels[0] || qRed(p) == levels[1]) continue;
      if (levels[0] < 0) levels[0] = qRed(p);
      else if (levels[1] < 0) levels[1] = qRed(p);
      else look.bilevel = false;
    }
  }
  return look;
}

}  // namespace

bool showsThePicture(const Match& match) { return match.closeness >= kShowsThePicture; }

Match closestMatch(const QImage& page, const QImage& picture) {
  Match best;
  if (page.isNull() || picture.isNull()) return best;
  const Look look = lookOf(page);
  best.grey = look.grey;
  best.bilevel = look.bilevel;
  const bool pictureBilevel = lookOf(picture).bilevel;
  const QImage shownPage = reducedForComparing(page);
  const double pageX = double(page.width()) / shownPage.width(), pageY = double(page.height()) / shownPage.height();
  // Dots standing for greys are smoothed away first.
  const int smoothing = look.bilevel && !pictureBilevel ? 2 : 1, widening = smoothing + 2;
  const int margin = smoothing + widening + 1;
  QRgb pageBars = 0;
  const QRect pageWithinBars = withinBars(shownPage, &pageBars);
  const QRect pageContent = withinPlainEdges(shownPage);

  struct Way {
    int rotation;
    QRect inPage;     // in the reduced page
    QRect ofPicture;  // in the reduced, turned picture
    QImage turned;
    QSize turnedFullSize;
    QRgb bars;        // around it on the page
  };
  // Both sides' detail for a way of placing, compared at no finer a grain than the picture has
  // there, nor than the working side; none when too small to say anything.
  struct Compared {
    Planes page;
    Planes picture;
  };
  const auto comparedFor = [&](const Way& way) -> std::optional<Compared> {
    const QRect& inPage = way.inPage;
    const QRect& ofPicture = way.ofPicture;
    const double s = std::min({1.0, double(kWorkingSide) / std::max(inPage.width(), inPage.height()),
                               double(ofPicture.width()) / inPage.width(), double(ofPicture.height()) / inPage.height()});
    const QSize size(int(std::lround(inPage.width() * s)), int(std::lround(inPage.height() * s)));
    if (size.width() < 2 * margin + 8 || size.height() < 2 * margin + 8) return std::nullopt;
    Compared compared{planesOf(shownPage.copy(inPage).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)),
                      planesOf(way.turned.copy(ofPicture).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))};
    keepDetail(compared.page, smoothing, widening, look.grey ? 3 : 0, look.grey ? 4 : 3);
    keepDetail(compared.picture, smoothing, widening, look.grey ? 0 : 0, look.grey ? 4 : 3);
    return compared;
  };
  // Signed: below zero the page is the picture inverted.
  const auto correlationOf = [&](const Compared& compared, int dx, int dy) {
    if (!look.grey) return colourCorrelation(compared.page, compared.picture, dx, dy, margin);
    Following found;
    // A grey page may be made of the picture's luma or of any one of its colours.
    for (int channel = 0; channel < 4; ++channel) {
      const double r = correlation(compared.page, compared.picture, true, channel, dx, dy, margin);
      if (std::abs(r) > std::abs(found.r)) found.r = r;
    }
    return found;
  };

  std::vector<Way> ways;
  const QImage shownPicture = reducedForComparing(picture);
  // Turned a quarter only where the page, or what it shows between its bars, may stand the other
  // way round from the picture: a square page, or a tall picture set between bars on a wide page,
  // may hold it either way.
  const bool pictureWide = picture.width() >= picture.height();
  bool straight = false, sideways = false;
  for (const QSize shape : {shownPage.size(), pageWithinBars.size(), pageContent.size()}) {
    const bool wide = shape.width() * 10 >= shape.height() * 9, tall = shape.height() * 10 >= shape.width() * 9;
    straight = straight || (pictureWide ? wide : tall);
    sideways = sideways || (pictureWide ? tall : wide);
  }
  QList<int> rotations;
  if (straight) rotations << 0 << 180;
  if (sideways) rotations << 90 << 270;
  for (const int rotation : rotations) {
    const QImage turned = rotation ? shownPicture.transformed(QTransform().rotate(rotation)) : shownPicture;
    const QSize turnedFullSize = rotation % 180 ? picture.size().transposed() : picture.size();
    QRgb pictureBars = 0;
    const QRect pictureWithinBars = withinBars(turned, &pictureBars);
    const QSize fitted = turned.size().scaled(shownPage.size(), Qt::KeepAspectRatio);
    const QRect fit(QPoint((shownPage.width() - fitted.width()) / 2, (shownPage.height() - fitted.height()) / 2), fitted);
    const QRgb white = qRgb(255, 255, 255);
    QList<std::tuple<QRect, QRect, QRgb>> placings{
        {shownPage.rect(), turned.rect(), white},      // stretched over the page
        {fit, turned.rect(), pageBars},                // its shape kept, between bars
        {pageWithinBars, turned.rect(), pageBars},     // between bars of any width
        {shownPage.rect(), pictureWithinBars, white},  // the picture's own bars left out
    };
    // Anywhere on a page of any colour, in a frame or not: the picture's content where the
    // page's is, the picture around it as far as that places it.
    if (const QRect pictureContent = withinPlainEdges(turned);
        pictureContent.width() >= 16 && pictureContent.height() >= 16 && pageContent.width() >= 16 &&
        pageContent.height() >= 16) {
      const double x = double(pageContent.width()) / pictureContent.width();
      const double y = double(pageContent.height()) / pictureContent.height();
      const QRectF whole(pageContent.x() - pictureContent.x() * x, pageContent.y() - pictureContent.y() * y,
                         turned.width() * x, turned.height() * y);
      const QRect inPage = whole.toAlignedRect().intersected(shownPage.rect());
      const QRect ofPicture = QRectF((inPage.x() - whole.x()) / x, (inPage.y() - whole.y()) / y, inPage.width() / x,
                                     inPage.height() / y)
                                  .toRect()
                                  .intersected(turned.rect());
      placings.append({inPage, ofPicture, colourAround(shownPage, inPage)});
    }
    // Two placings a sample or two apart are one.
    const auto near = [](const QRect& a, const QRect& b) {
      return std::abs(a.left() - b.left()) <= 2 && std::abs(a.top() - b.top()) <= 2 &&
             std::abs(a.right() - b.right()) <= 2 && std::abs(a.bottom() - b.bottom()) <= 2;
    };
    for (const auto& [inPage, ofPicture, bars] : placings) {
      if (inPage.width() < 16 || inPage.height() < 16 || ofPicture.width() < 16 || ofPicture.height() < 16) continue;
      const bool same = std::any_of(ways.cbegin(), ways.cend(), [&](const Way& way) {
        return way.rotation == rotation && near(way.inPage, inPage) && near(way.ofPicture, ofPicture);
      });
      if (!same) ways.push_back({rotation, inPage, ofPicture, turned, turnedFullSize, bars});
    }
  }
  const Way* closest = nullptr;
  std::optional<Compared> closestCompared;
  const auto take = [&best](const Following& found) {
    best.closeness = std::abs(found.r);
    best.inverted = found.r < 0;
    best.channels = kChannelOrders[size_t(found.order)];
    best.recoloured = found.lightnessOnly;
  };
  for (const Way& way : ways) {
    std::optional<Compared> compared = comparedFor(way);
    if (!compared) continue;
    const Following found = correlationOf(*compared, 0, 0);
    if (closest && std::abs(found.r) <= best.closeness) continue;
    closest = &way;
    closestCompared = std::move(compared);
    take(found);
    // Another way may place it better still (a copy in a corner also follows the picture
    // stretched over the page, loosely): only a close match ends the search.
    if (best.closeness >= kSurelyThePicture) break;
  }
  // Placed a step off by how it was rounded: the closest way is tried a sample either side.
  for (int dy = -1; closest && !showsThePicture(best) && dy <= 1; ++dy)
    for (int dx = -1; dx <= 1 && !showsThePicture(best); ++dx)
      if (const Following found = correlationOf(*closestCompared, dx, dy); std::abs(found.r) > best.closeness) take(found);
  if (!closest) return best;
  best.rotation = closest->rotation;
  best.inPage = scaledRect(closest->inPage, pageX, pageY).intersected(page.rect());
  const double turnedX = double(closest->turnedFullSize.width()) / closest->turned.width();
  const double turnedY = double(closest->turnedFullSize.height()) / closest->turned.height();
  best.ofPicture = scaledRect(closest->ofPicture, turnedX, turnedY).intersected(QRect(QPoint(), closest->turnedFullSize));
  best.pictureSize = closest->turnedFullSize;
  best.bars = closest->bars;
  return best;
}

QImage drawnAs(const QImage& picture, QSize size, const Match& match) {
  QImage page(size, QImage::Format_RGB32);
  if (page.isNull() || picture.isNull()) return {};
  page.fill(match.bars);
  const QImage turned = (match.rotation ? picture.transformed(QTransform().rotate(match.rotation)) : picture)
                            .convertToFormat(QImage::Format_RGB32);
  // The part shown, where the picture as edited has it (an edit may have changed its size).
  const QSize compared = match.pictureSize.isValid() ? match.pictureSize : turned.size();
  const QRect shown = match.ofPicture.isValid()
                          ? scaledRect(match.ofPicture, double(turned.width()) / compared.width(),
                                       double(turned.height()) / compared.height())
                                .intersected(turned.rect())
                          : turned.rect();
  const QRect into = match.inPage.isValid() ? match.inPage : page.rect();
  QImage part = turned.copy(shown).scaled(into.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (match.channels != std::array<int, 3>{0, 1, 2})
    for (int y = 0; y < part.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(part.scanLine(y));
      for (int x = 0; x < part.width(); ++x) {
        const int colours[3] = {qRed(line[x]), qGreen(line[x]), qBlue(line[x])};
        line[x] = qRgb(colours[match.channels[0]], colours[match.channels[1]], colours[match.channels[2]]);
      }
    }
  if (match.grey) part = part.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
  if (match.inverted) part.invertPixels();
  {
    QPainter painter(&page);
    painter.drawImage(into.topLeft(), part);
  }
  if (!match.grey) return page;
  QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
  if (match.bilevel)
    for (int y = 0; y < grey.height(); ++y) {
      uchar* line = grey.scanLine(y);
      for (int x = 0; x < grey.width(); ++x) line[x] = line[x] < 128 ? 0 : 255;
    }
  return grey;
}

}  // namespace PageLikeness
