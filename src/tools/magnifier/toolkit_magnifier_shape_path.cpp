#include "tools/magnifier/toolkit_magnifier_shape_path.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ToolkitMagnifierShapePath {

double cornerRadius(const QRectF& rect) { return 0.16 * std::min(rect.width(), rect.height()); }

QPainterPath path(ToolkitMagnifierShape shape, const QRectF& rect) {
  QPainterPath p;
  switch (shape) {
    case ToolkitMagnifierShape::circle: p.addEllipse(rect); break;
    case ToolkitMagnifierShape::roundedRectangle: p.addRoundedRect(rect, cornerRadius(rect), cornerRadius(rect)); break;
    case ToolkitMagnifierShape::square: p.addRect(rect); break;
  }
  return p;
}

namespace {

// Three box passes over the alpha of a premultiplied image approach a Gaussian of `radius`.
void boxBlurPremultiplied(QImage& image, int radius) {
  if (radius < 1) return;
  const int w = image.width(), h = image.height();
  std::vector<quint32> line(size_t(std::max(w, h)));
  auto pass = [&](bool horizontal) {
    const int count = horizontal ? h : w, length = horizontal ? w : h;
    for (int i = 0; i < count; ++i) {
      auto at = [&](int j) -> QRgb& {
        return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(i))[j] : reinterpret_cast<QRgb*>(image.scanLine(j))[i];
      };
      for (int j = 0; j < length; ++j) line[size_t(j)] = at(j);
      int sumA = 0, sumR = 0, sumG = 0, sumB = 0;
      const int span = 2 * radius + 1;
      auto add = [&](int j, int sign) {
        if (j < 0 || j >= length) return;
        const QRgb p = line[size_t(j)];
        sumA += sign * qAlpha(p);
        sumR += sign * qRed(p);
        sumG += sign * qGreen(p);
        sumB += sign * qBlue(p);
      };
      for (int j = -radius; j < radius; ++j) add(j, 1);
      for (int j = 0; j < length; ++j) {
        add(j + radius, 1);
        at(j) = qRgba(sumR / span, sumG / span, sumB / span, sumA / span);
        add(j - radius, -1);
      }
    }
  };
  for (int k = 0; k < 3; ++k) {
    pass(true);
    pass(false);
  }
}

struct StrokeKey {
  ToolkitMagnifierShape shape;
  QSizeF size;
  double width;
  QRgb colour;
  double radius;
  bool operator==(const StrokeKey& o) const {
    return shape == o.shape && size == o.size && width == o.width && colour == o.colour && radius == o.radius;
  }
};

}  // namespace

BlurredStroke blurredStroke(ToolkitMagnifierShape shape, const QRectF& rect, double width, const QColor& colour,
                            double radius) {
  // A few entries: the feather, the outline's shadow, per surface being drawn.
  static std::vector<std::pair<StrokeKey, BlurredStroke>> cache;
  const StrokeKey key{shape, rect.size(), width, colour.rgba(), radius};
  for (const auto& [k, value] : cache)
    if (k == key) return {value.image, value.offset + rect.topLeft()};
  const double margin = std::ceil(width / 2 + 2 * radius + 2);
  const QSize size(int(std::ceil(rect.width() + 2 * margin)), int(std::ceil(rect.height() + 2 * margin)));
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, width));
    painter.drawPath(path(shape, QRectF(QPointF(margin, margin), rect.size())));
  }
  boxBlurPremultiplied(image, int(std::lround(radius / 2)));
  BlurredStroke stroke{image, QPointF(-margin, -margin)};
  if (cache.size() >= 6) cache.erase(cache.begin());
  cache.push_back({key, stroke});
  return {image, stroke.offset + rect.topLeft()};
}

}  // namespace ToolkitMagnifierShapePath
