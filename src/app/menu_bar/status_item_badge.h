#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>

// Where the recording badge goes on a status icon of the given size (device-independent
// pixels, y pointing down): a square of side d = 0.28 × the shorter side in the top-right
// corner, overhanging the right and top edges by one pixel; for a paused recording two bars
// of that height, the right one ending one pixel beyond the right edge.
struct StatusBadgeGeometry {
  qreal m = 0;  // the shorter side
  qreal d = 0;  // the badge side
  QRectF dot;
  QRectF leftBar;
  QRectF rightBar;
};
StatusBadgeGeometry statusBadgeGeometry(const QSizeF& size);

// The symbol with every covered pixel in `colour` (its own alpha kept).
QImage tintedStatusSymbol(const QImage& symbol, const QColor& colour);

// The base image with the recording dot, or the two pause bars, in `fill`.
QImage drawStatusBadge(const QImage& base, bool paused, const QColor& fill);
