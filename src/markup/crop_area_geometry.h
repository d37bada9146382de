#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

// The drag arithmetic of the crop area. Rectangles in image pixels, origin top-left, y down;
// hit testing in view points (image pixels × zoom).
namespace CropAreaGeometry {

enum class Handle { topLeft, top, topRight, left, right, bottomLeft, bottom, bottomRight, move };

constexpr double kHandleTolerance = 14;  // view points, at every zoom
constexpr double kMinimumSide = 10;      // image pixels
constexpr double kSnapDistance = 6;      // view points

// The zoom the area divides by: never below 0.1, so a tiny or broken fit cannot blow points up.
double safeZoom(double zoomScale);

QRectF viewRect(const QRectF& cropRect, double zoomScale);
// Corners first, then edge midpoints, then the interior; none outside.
std::optional<Handle> handleAt(QPointF viewPoint, const QRectF& viewRect);

// Moves the handle's edges by (dx, dy); an edge dragged past its opposite flips the rectangle.
// With a ratio the size follows it, placed against the handle's anchor.
QRectF resizedRect(Handle handle, const QRectF& startRect, double dx, double dy, std::optional<double> aspectRatio);
// The start rectangle offset by (dx, dy) and pushed back inside the image without resizing.
QRectF movedRect(const QRectF& startRect, double dx, double dy, QSizeF imageSize);
// Inside the image and at least 10 × 10; a side that is not a number counts as 0 or 10.
QRectF clampedToImage(const QRectF& rect, QSizeF imageSize);

struct DragStep {
  Handle handle;
  QRectF startRect;
  QSizeF imageSize;
  double zoomScale = 1;
  std::optional<double> aspectRatio;
  bool snapping = true;  // switched on and Ctrl not held
};
// One drag step from the start rectangle by (dx, dy) image pixels: move or resize, snap, clamp.
QRectF dragResult(const DragStep& step, double dx, double dy);

// A rectangle handed in from outside that has a side that is not finite becomes the whole image.
QRectF sanitized(const QRectF& rect, QSizeF imageSize);

}  // namespace CropAreaGeometry
