#pragma once

#include "markup/annotation_object.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

class CounterObject;

// A handle of the selected object on the canvas.
enum class ResizeHandle { topLeft, topRight, bottomLeft, bottomRight, pathStart, pathEnd, pathControl, counterTip };
// The buttons under and beside a selected counter.
enum class CounterControl { remove, increment, decrement };

// Where the canvas's handles and buttons lie and what a handle drag does to an object. Points and
// rectangles are in image units; n points on screen are n / z image units with z the zoom (at
// least 0.1), so the decorations keep their size on screen.
namespace AnnotationCanvasGeometry {

// A drawn corner handle's radius, in points on screen.
constexpr qreal kHandleRadiusPoints = 4;
// The smallest side a redaction box's resize leaves, in image units.
constexpr qreal kMinimumRedactionSize = 10;

qreal clampedZoom(qreal zoomScale);
// How near a handle the pointer must be, in image units.
qreal handleTolerance(qreal zoomScale);

bool isCorner(ResizeHandle handle);
// The counter's tip handle: on the tip, or straight above the disc when it has none.
QPointF counterTipHandle(const CounterObject& counter, qreal zoomScale);
std::optional<ResizeHandle> resizeHandle(QPointF point, const AnnotationObject& object, qreal zoomScale);

// The increment or decrement square; the delete square for `remove`.
QRectF counterButtonRect(const CounterObject& counter, CounterControl control, qreal zoomScale);
std::optional<CounterControl> counterControl(QPointF point, const CounterObject& counter, qreal zoomScale);

// The rectangle a corner drag by d makes of b (may turn inside out).
QRectF cornerRect(ResizeHandle handle, const QRectF& b, QPointF d);

struct TextBox {
  QPointF origin;
  QSizeF size;
};
// A text box resized by a corner: at least 60 wide and as high as the font needs, the edges
// opposite the handle fixed.
TextBox textBoxRule(ResizeHandle handle, const QRectF& b, QPointF d, qreal fontSize);

// What an object looked like when its handle drag began.
struct ResizeOrigin {
  QRectF bounds;
  std::optional<QList<QPointF>> freehandPoints;
  std::optional<std::pair<QPointF, QPointF>> endpoints;
  std::optional<QPointF> lineControlPoint;
  std::optional<qreal> textFontSize;
};
ResizeOrigin resizeOrigin(const AnnotationObject& object);
// Applies a handle drag from `from` to `to` to the object.
void resizeObject(AnnotationObject& object, ResizeHandle handle, const ResizeOrigin& origin, QPointF from, QPointF to);

// The highest counter number plus one (1 without counters).
int nextCounterNumber(const QList<AnnotationObjectPtr>& objects);

}  // namespace AnnotationCanvasGeometry
