#pragma once

#include <QPointF>
#include <QRectF>

// The four corners of a text box; top is the smaller y.
enum class TextResizeHandle { topLeft, topRight, bottomLeft, bottomRight };

// How the canvas resizes a text box from one corner: the opposite corner stays put.
namespace TextResizeGeometry {

QRectF resizedRect(TextResizeHandle handle, const QRectF& rect, qreal dx, qreal dy);
// As resizedRect, kept at least minimumWidth × minimumHeight with the opposite corner fixed.
QRectF clampedRect(TextResizeHandle handle, const QRectF& rect, qreal dx, qreal dy, qreal minimumWidth,
                   qreal minimumHeight);
// The font grows with the larger of the two stretch factors, never below minimumFontSize.
qreal scaledFontSize(TextResizeHandle handle, const QRectF& rect, qreal fontSize, qreal dx, qreal dy,
                     qreal minimumFontSize);
// Origin of a box of the new size that keeps the corner opposite the handle in place.
QPointF anchoredOrigin(TextResizeHandle handle, const QRectF& rect, qreal newWidth, qreal newHeight);

}  // namespace TextResizeGeometry
