#include "markup/text_resize_geometry.h"

#include <algorithm>

namespace TextResizeGeometry {

// Raw x, y, width and height: a box turned inside out by a drag keeps its signed size here.
QRectF resizedRect(TextResizeHandle handle, const QRectF& rect, qreal dx, qreal dy) {
  const qreal x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
  switch (handle) {
    case TextResizeHandle::topLeft: return QRectF(x + dx, y + dy, w - dx, h - dy);
    case TextResizeHandle::topRight: return QRectF(x, y + dy, w + dx, h - dy);
    case TextResizeHandle::bottomLeft: return QRectF(x + dx, y, w - dx, h + dy);
    case TextResizeHandle::bottomRight: return QRectF(x, y, w + dx, h + dy);
  }
  return rect;
}

QRectF clampedRect(TextResizeHandle handle, const QRectF& rect, qreal dx, qreal dy, qreal minimumWidth,
                   qreal minimumHeight) {
  const QRectF start = rect.normalized();
  QRectF result = resizedRect(handle, rect, dx, dy);
  qreal x = result.x(), y = result.y(), w = result.width(), h = result.height();
  if (handle == TextResizeHandle::topRight || handle == TextResizeHandle::bottomRight) {
    w = std::max(w, minimumWidth);
  } else {
    const qreal maxX = start.right();
    x = std::min(x, maxX - minimumWidth);
    w = maxX - x;
  }
  if (handle == TextResizeHandle::bottomLeft || handle == TextResizeHandle::bottomRight) {
    h = std::max(h, minimumHeight);
  } else {
    const qreal maxY = start.bottom();
    y = std::min(y, maxY - minimumHeight);
    h = maxY - y;
  }
  return QRectF(x, y, w, h);
}

qreal scaledFontSize(TextResizeHandle handle, const QRectF& rect, qreal fontSize, qreal dx, qreal dy,
                     qreal minimumFontSize) {
  const QRectF start = rect.normalized();
  if (!(start.width() > 0) || !(start.height() > 0)) return std::max(fontSize, minimumFontSize);
  const QRectF resized = resizedRect(handle, rect, dx, dy);
  const qreal sx = std::max<qreal>(resized.width(), 10) / start.width();
  const qreal sy = std::max<qreal>(resized.height(), 10) / start.height();
  return std::max(minimumFontSize, fontSize * std::max(sx, sy));
}

QPointF anchoredOrigin(TextResizeHandle handle, const QRectF& rect, qreal newWidth, qreal newHeight) {
  const QRectF start = rect.normalized();
  switch (handle) {
    case TextResizeHandle::topLeft: return QPointF(start.right() - newWidth, start.bottom() - newHeight);
    case TextResizeHandle::topRight: return QPointF(start.left(), start.bottom() - newHeight);
    case TextResizeHandle::bottomLeft: return QPointF(start.right() - newWidth, start.top());
    case TextResizeHandle::bottomRight: return start.topLeft();
  }
  return start.topLeft();
}

}  // namespace TextResizeGeometry
