#pragma once

#include "tools/magnifier/toolkit_magnifier_state.h"

#include <QImage>
#include <QPainterPath>
#include <QRectF>

namespace ToolkitMagnifierShapePath {

// The lens outline in a rectangle: the inscribed ellipse, the rectangle with corners of 0.16 ×
// its shorter side, or the rectangle itself.
QPainterPath path(ToolkitMagnifierShape shape, const QRectF& rect);
double cornerRadius(const QRectF& rect);

// `path` stroked `width` wide in `colour` and blurred by `radius`, drawn so that the path's
// coordinates land at `margin` = returned offset; kept for the last few arguments, since the
// same look is drawn 60 times a second.
struct BlurredStroke {
  QImage image;
  QPointF offset;  // where the image's top-left goes, relative to the path's coordinates
};
BlurredStroke blurredStroke(ToolkitMagnifierShape shape, const QRectF& rect, double width, const QColor& colour,
                            double radius);

}  // namespace ToolkitMagnifierShapePath
