#include "markup/crop_area_geometry.h"

#include "markup/crop_snap.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace CropAreaGeometry {

double safeZoom(double zoomScale) { return std::isfinite(zoomScale) ? std::max(zoomScale, 0.1) : 1.0; }

QRectF viewRect(const QRectF& cropRect, double zoomScale) {
  return {cropRect.x() * zoomScale, cropRect.y() * zoomScale, cropRect.width() * zoomScale,
          cropRect.height() * zoomScale};
}

std::optional<Handle> handleAt(QPointF p, const QRectF& viewRect) {
  const QRectF r = viewRect.normalized();
  const std::pair<Handle, QPointF> points[] = {
      {Handle::topLeft, r.topLeft()},         {Handle::topRight, {r.right(), r.top()}},
      {Handle::bottomLeft, {r.left(), r.bottom()}}, {Handle::bottomRight, r.bottomRight()},
      {Handle::top, {r.center().x(), r.top()}}, {Handle::bottom, {r.center().x(), r.bottom()}},
      {Handle::left, {r.left(), r.center().y()}}, {Handle::right, {r.right(), r.center().y()}},
  };
  for (const auto& [handle, h] : points) {
    if (std::abs(p.x() - h.x()) <= kHandleTolerance && std::abs(p.y() - h.y()) <= kHandleTolerance) return handle;
  }
  if (r.contains(p)) return Handle::move;
  return std::nullopt;
}

namespace {

QPointF anchorOf(Handle handle, const QRectF& s) {
  switch (handle) {
    case Handle::topLeft: return s.bottomRight();
    case Handle::top: return {s.center().x(), s.bottom()};
    case Handle::topRight: return {s.left(), s.bottom()};
    case Handle::left: return {s.right(), s.center().y()};
    case Handle::right: return {s.left(), s.center().y()};
    case Handle::bottomLeft: return {s.right(), s.top()};
    case Handle::bottom: return {s.center().x(), s.top()};
    case Handle::bottomRight: return s.topLeft();
    case Handle::move: break;
  }
  return s.topLeft();
}

double placedAgainst(double anchor, double normalizedMin, double normalizedMax, double length) {
  if (std::abs(anchor - normalizedMax) < 1) return anchor - length;
  if (std::abs(anchor - normalizedMin) < 1) return anchor;
  return anchor - length / 2;
}

}  // namespace

QRectF resizedRect(Handle handle, const QRectF& startRect, double dx, double dy, std::optional<double> aspectRatio) {
  const QRectF s = startRect.normalized();
  double minX = s.left(), maxX = s.right(), minY = s.top(), maxY = s.bottom();
  switch (handle) {
    case Handle::topLeft: minX += dx; minY += dy; break;
    case Handle::top: minY += dy; break;
    case Handle::topRight: maxX += dx; minY += dy; break;
    case Handle::left: minX += dx; break;
    case Handle::right: maxX += dx; break;
    case Handle::bottomLeft: minX += dx; maxY += dy; break;
    case Handle::bottom: maxY += dy; break;
    case Handle::bottomRight: maxX += dx; maxY += dy; break;
    case Handle::move: break;
  }
  const QRectF n(std::min(minX, maxX), std::min(minY, maxY), std::abs(maxX - minX), std::abs(maxY - minY));
  if (!aspectRatio || !(*aspectRatio > 0) || !std::isfinite(*aspectRatio)) return n;
  const double r = *aspectRatio;
  double w = n.width(), h = n.height();
  switch (handle) {
    case Handle::left:
    case Handle::right: h = w / r; break;
    case Handle::top:
    case Handle::bottom: w = r * h; break;
    default:
      if (std::abs(w - r * h) > std::abs(h - w / r)) {
        h = w / r;
      } else {
        w = r * h;
      }
      break;
  }
  const QPointF a = anchorOf(handle, s);
  return {placedAgainst(a.x(), n.left(), n.right(), w), placedAgainst(a.y(), n.top(), n.bottom(), h), w, h};
}

QRectF movedRect(const QRectF& startRect, double dx, double dy, QSizeF imageSize) {
  QRectF r = startRect.normalized().translated(dx, dy);
  if (r.left() < 0) r.moveLeft(0);
  if (r.top() < 0) r.moveTop(0);
  if (r.right() > imageSize.width()) r.moveLeft(imageSize.width() - r.width());
  if (r.bottom() > imageSize.height()) r.moveTop(imageSize.height() - r.height());
  return r;
}

QRectF clampedToImage(const QRectF& rect, QSizeF imageSize) {
  const double W = imageSize.width(), H = imageSize.height();
  const QRectF r = rect.normalized();
  const auto number = [](double v, double fallback) { return std::isnan(v) ? fallback : v; };
  const double loX = std::max(number(r.left(), 0), 0.0);
  const double loY = std::max(number(r.top(), 0), 0.0);
  const double hiX = std::min(number(r.right(), 0), W);
  const double hiY = std::min(number(r.bottom(), 0), H);
  const double width = std::max(number(hiX - loX, kMinimumSide), kMinimumSide);
  const double height = std::max(number(hiY - loY, kMinimumSide), kMinimumSide);
  const double x = std::max(std::min(W - width, loX), 0.0);
  const double y = std::max(std::min(H - height, loY), 0.0);
  return {x, y, width, height};
}

QRectF dragResult(const DragStep& step, double dx, double dy) {
  QRectF r = step.handle == Handle::move ? movedRect(step.startRect, dx, dy, step.imageSize)
                                          : resizedRect(step.handle, step.startRect, dx, dy, step.aspectRatio);
  if (step.snapping) r = CropSnap::snapRect(r, step.imageSize, kSnapDistance / safeZoom(step.zoomScale));
  return clampedToImage(r, step.imageSize);
}

QRectF sanitized(const QRectF& rect, QSizeF imageSize) {
  const bool finite = std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
                      std::isfinite(rect.height());
  return finite ? rect : QRectF(QPointF(0, 0), imageSize);
}

}  // namespace CropAreaGeometry
