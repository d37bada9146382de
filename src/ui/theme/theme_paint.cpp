#include "ui/theme/theme_paint.h"

#include "ui/theme/theme_symbol.h"

#include <QCache>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <vector>
#include <cmath>
#include <map>
#include <tuple>
#include <QtMath>

namespace ThemePaint {
namespace {

// Corner extent per unit radius, and where the control points sit (fraction of the extent from
// the corner) so that the curve's midpoint is the circle's 45° point.
constexpr double kCornerExtent = 1.28;
constexpr double kControlFraction = 0.2769;

QBrush gradient(const QPointF& from, const QPointF& to, const QList<QColor>& colors) {
  QLinearGradient g(from, to);
  const int n = int(colors.size());
  for (int i = 0; i < n; ++i) g.setColorAt(n == 1 ? 0.0 : double(i) / (n - 1), colors[i]);
  return QBrush(g);
}

QPen strokePen(const QBrush& brush, double width) {
  QPen pen(brush, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  pen.setMiterLimit(10);
  return pen;
}

// Three box blurs approximate a Gaussian; applied to the alpha of a premultiplied mask. The
// alpha is blurred as a plane of its own, the columns a row at a time with a running sum per
// column: reading the image's pixels in place (scanLine() checks for sharing at every call, and
// a column walk strides across rows) made the first paint of a theme's window-sized shadows take
// a fifth of a second.
void boxBlurAlpha(QImage& image, int radius) {
  if (radius < 1) return;
  const int w = image.width(), h = image.height();
  if (w <= 0 || h <= 0) return;
  uchar* const bits = image.bits();
  const qsizetype stride = image.bytesPerLine();
  std::vector<uchar> plane(static_cast<size_t>(w) * static_cast<size_t>(h));
  std::vector<uchar> other(plane.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) plane[size_t(y) * w + x] = bits[y * stride + x * 4 + 3];
  const int window = 2 * radius + 1;
  std::vector<int> sums(static_cast<size_t>(w));
  auto rows = [&](const std::vector<uchar>& from, std::vector<uchar>& to) {
    for (int y = 0; y < h; ++y) {
      const uchar* in = from.data() + size_t(y) * w;
      uchar* out = to.data() + size_t(y) * w;
      int sum = 0;
      for (int i = 0; i <= radius && i < w; ++i) sum += in[i];
      for (int x = 0; x < w; ++x) {
        out[x] = uchar(sum / window);
        if (x + radius + 1 < w) sum += in[x + radius + 1];
        if (x - radius >= 0) sum -= in[x - radius];
      }
    }
  };
  auto columns = [&](const std::vector<uchar>& from, std::vector<uchar>& to) {
    std::fill(sums.begin(), sums.end(), 0);
    for (int i = 0; i <= radius && i < h; ++i) {
      const uchar* in = from.data() + size_t(i) * w;
      for (int x = 0; x < w; ++x) sums[size_t(x)] += in[x];
    }
    for (int y = 0; y < h; ++y) {
      uchar* out = to.data() + size_t(y) * w;
      for (int x = 0; x < w; ++x) out[x] = uchar(sums[size_t(x)] / window);
      if (y + radius + 1 < h) {
        const uchar* add = from.data() + size_t(y + radius + 1) * w;
        for (int x = 0; x < w; ++x) sums[size_t(x)] += add[x];
      }
      if (y - radius >= 0) {
        const uchar* drop = from.data() + size_t(y - radius) * w;
        for (int x = 0; x < w; ++x) sums[size_t(x)] -= drop[x];
      }
    }
  };
  for (int i = 0; i < 3; ++i) {
    rows(plane, other);
    columns(other, plane);
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bits[y * stride + x * 4 + 3] = plane[size_t(y) * w + x];
}

}  // namespace

QPainterPath roundedRect(const QRectF& rect, double radius) {
  QPainterPath path;
  const double limit = std::min(rect.width(), rect.height()) / 2;
  if (radius <= 0 || limit <= 0) {
    path.addRect(rect);
    return path;
  }
  if (radius * kCornerExtent > limit) {
    // No room for the continuous corner: the nearest circular rounding.
    path.addRoundedRect(rect, std::min(radius, limit), std::min(radius, limit));
    return path;
  }
  const double e = radius * kCornerExtent;
  const double c = e * kControlFraction;
  const double l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
  path.moveTo(l + e, t);
  path.lineTo(r - e, t);
  path.cubicTo(r - c, t, r, t + c, r, t + e);
  path.lineTo(r, b - e);
  path.cubicTo(r, b - c, r - c, b, r - e, b);
  path.lineTo(l + e, b);
  path.cubicTo(l + c, b, l, b - c, l, b - e);
  path.lineTo(l, t + e);
  path.cubicTo(l, t + c, l + c, t, l + e, t);
  path.closeSubpath();
  return path;
}

QPainterPath capsule(const QRectF& rect) {
  QPainterPath path;
  const double r = std::min(rect.width(), rect.height()) / 2;
  path.addRoundedRect(rect, r, r);
  return path;
}

void fill(QPainter& p, const QPainterPath& path, const QBrush& brush) { p.fillPath(path, brush); }

void stroke(QPainter& p, const QPainterPath& path, const QBrush& brush, double width) {
  if (width <= 0) return;
  p.strokePath(path, strokePen(brush, width));
}

void innerStroke(QPainter& p, const QRectF& rect, double radius, const QBrush& brush, double width) {
  if (width <= 0) return;
  const double h = width / 2;
  stroke(p, roundedRect(rect.adjusted(h, h, -h, -h), std::max(radius - h, 0.0)), brush, width);
}

QBrush diagonalGradient(const QRectF& rect, const QList<QColor>& colors) {
  return gradient(rect.topLeft(), rect.bottomRight(), colors);
}
QBrush horizontalGradient(const QRectF& rect, const QList<QColor>& colors) {
  return gradient(QPointF(rect.left(), rect.center().y()), QPointF(rect.right(), rect.center().y()), colors);
}
QBrush verticalGradient(const QRectF& rect, const QList<QColor>& colors) {
  return gradient(QPointF(rect.center().x(), rect.top()), QPointF(rect.center().x(), rect.bottom()), colors);
}

QColor brightened(const QColor& color, double delta) {
  const QColor c = color.toRgb();
  auto up = [delta](float v) { return float(std::clamp(double(v) + delta, 0.0, 1.0)); };
  return QColor::fromRgbF(up(c.redF()), up(c.greenF()), up(c.blueF()), c.alphaF());
}

void shadow(QPainter& p, const QPainterPath& shape, const QColor& color, double radius, double dx, double dy) {
  if (color.alpha() == 0) return;
  const QRectF bounds = shape.boundingRect();
  if (radius <= 0) {
    p.save();
    p.translate(dx, dy);
    p.fillPath(shape, color);
    p.restore();
    return;
  }
  const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  const int margin = int(std::ceil(radius * 2));
  // Keyed by the shape relative to its bounds (to 1/64 of a pixel, so that the rounding of where
  // a control happens to stand does not miss), the blur and the colour: moving a control or
  // repainting it composites the cached image.
  const QPainterPath local = shape.translated(-bounds.topLeft());
  size_t key = qHashMulti(0, radius, dpr, color.rgba(), local.elementCount());
  for (int i = 0; i < local.elementCount(); ++i) {
    const QPainterPath::Element e = local.elementAt(i);
    key = qHashMulti(key, qRound64(e.x * 64), qRound64(e.y * 64), int(e.type));
  }
  static QCache<size_t, QImage> cache(64 * 1024);  // in KiB of image data
  QImage* mask = cache.object(key);
  if (!mask) {
    const QSize size(int(std::ceil((bounds.width() + 2 * margin) * dpr)),
                     int(std::ceil((bounds.height() + 2 * margin) * dpr)));
    auto image = std::make_unique<QImage>(size, QImage::Format_ARGB32_Premultiplied);
    image->fill(Qt::transparent);
    {
      QPainter mp(image.get());
      mp.setRenderHint(QPainter::Antialiasing);
      mp.scale(dpr, dpr);
      mp.translate(margin, margin);
      mp.fillPath(local, Qt::black);
    }
    // Blur standard deviation radius/2, as three box passes of about that spread.
    boxBlurAlpha(*image, std::max(1, int(std::lround(radius / 2 * dpr * 0.8))));
    {
      QPainter tp(image.get());
      tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
      tp.fillRect(image->rect(), color);
    }
    image->setDevicePixelRatio(dpr);
    mask = image.get();
    const int cost = std::max(1, int(image->sizeInBytes() / 1024));
    cache.insert(key, image.release(), cost);
  }
  // Whole pixels: a blurred shadow gains nothing from a fractional position, and a whole-pixel
  // image blit is far cheaper than a resampled one.
  p.drawImage(QPoint(qRound(bounds.left() - margin + dx), qRound(bounds.top() - margin + dy)), *mask);
}

double luminance(const QColor& color) {
  auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double contrastRatio(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor composited(const QColor& top, const QColor& bottom, double opacity) {
  const double a = std::clamp(top.alphaF() * opacity, 0.0, 1.0);
  return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)), float(top.greenF() * a + bottom.greenF() * (1 - a)),
                          float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

namespace {

// `color` stepped in HSL lightness until `reads` holds (or lightness runs out).
template <typename Reads>
QColor steppedUntil(const QColor& color, bool darker, Reads reads) {
  QColor c = color;
  for (int step = 0; step < 60 && !reads(c); ++step) {
    float h, s, l, a;
    c.getHslF(&h, &s, &l, &a);
    l = std::clamp(l + (darker ? -0.02f : 0.02f), 0.0f, 1.0f);
    c = QColor::fromHslF(h, s, l, a);
    if (l <= 0.0f || l >= 1.0f) break;
  }
  return c;
}

QColor steppedReadableFill(const QColor& fill, const QColor& label, double opacity, double ratio) {
  const bool lightLabel = luminance(label) > 0.4;
  const QColor backdrop = lightLabel ? QColor(Qt::white) : QColor(Qt::black);
  const QColor opaqueLabel = composited(label, backdrop);
  return steppedUntil(fill, lightLabel, [&](const QColor& c) {
    return contrastRatio(opaqueLabel, composited(c, backdrop, opacity)) >= ratio + 0.1;
  });
}

QColor steppedReadableText(const QColor& text, const QColor& background, double ratio) {
  const QColor opaqueBackground = composited(background, Qt::white);
  const bool darker = luminance(opaqueBackground) > 0.18;
  return steppedUntil(composited(text, opaqueBackground), darker, [&](const QColor& c) {
    return contrastRatio(composited(c, opaqueBackground), opaqueBackground) >= ratio + 0.1;
  });
}

// The stepping converts and measures up to sixty colours: a control asks the same question at
// every repaint, so answers are remembered (the few colours a theme uses, bounded all the same).
template <typename Compute>
QColor remembered(int kind, const QColor& a, const QColor& b, double x, Compute compute) {
  using Question = std::tuple<int, quint64, quint64, qint64>;
  thread_local std::map<Question, QColor> answers;
  const Question question{kind, quint64(a.rgba64()) ^ (a.isValid() ? 0 : 1), quint64(b.rgba64()) ^ (b.isValid() ? 0 : 1),
                          qRound64(x * 4096)};
  if (const auto found = answers.find(question); found != answers.end()) return found->second;
  if (answers.size() > 4096) answers.clear();
  const QColor answer = compute();
  answers.emplace(question, answer);
  return answer;
}

}  // namespace

QColor readableFill(const QColor& fill, const QColor& label, double opacity, double ratio) {
  // One key for both numbers: the opacity is at most 1.
  return remembered(0, fill, label, opacity + 16 * ratio, [&] { return steppedReadableFill(fill, label, opacity, ratio); });
}

QColor readableText(const QColor& text, const QColor& background, double ratio) {
  return remembered(1, text, background, ratio, [&] { return steppedReadableText(text, background, ratio); });
}

QColor standingOut(const QColor& edge, const QList<QColor>& grounds, double ratio) {
  if (grounds.isEmpty()) return edge;
  QColor shown = composited(edge, grounds.first());
  for (const QColor& ground : grounds)
    if (contrastRatio(shown, ground) < ratio) shown = readableText(shown, ground, ratio);
  return shown;
}

void label(QPainter& p, const QRectF& rect, const QString& text, const QFont& font, const QBrush& brush) {
  if (text.isEmpty()) return;
  p.save();
  p.setFont(font);
  p.setPen(QPen(brush, 1));
  // Text wider than its room ends in an ellipsis rather than being cut at both sides.
  const QFontMetricsF metrics(font);
  const double room = rect.width() - 8;
  const QString shown = metrics.horizontalAdvance(text) > rect.width() + 0.5
                            ? metrics.elidedText(text, Qt::ElideRight, std::max(0.0, room))
                            : text;
  p.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, shown);
  p.restore();
}

double glassySymbolAdvance(const GlassyButtonArgs& args, const QFont& font) {
  return args.symbol.isEmpty() ? 0 : QFontMetricsF(font).height() + 8;
}

void glassyLabel(QPainter& p, const QRectF& rect, const GlassyButtonArgs& args, const QFont& font, const QBrush& brush) {
  if (args.symbol.isEmpty()) return label(p, rect, args.label, font, brush);
  const QFontMetricsF metrics(font);
  const double side = metrics.height();
  double textWidth = metrics.horizontalAdvance(args.label);
  QString text = args.label;
  const double room = rect.width() - 16 - side - 8;
  if (textWidth > room) {
    text = metrics.elidedText(args.label, Qt::ElideRight, std::max(0.0, room));
    textWidth = metrics.horizontalAdvance(text);
  }
  const double width = side + 8 + textWidth;
  const double left = rect.center().x() - width / 2;
  ThemeSymbol::paint(p, QRectF(left, rect.center().y() - side / 2, side, side), args.symbol, side, brush.color());
  label(p, QRectF(left + side + 8, rect.top(), textWidth + 1, rect.height()), text, font, brush);
}

}  // namespace ThemePaint
