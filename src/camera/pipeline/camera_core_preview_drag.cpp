#include "camera/pipeline/camera_core_preview_drag.h"

#include <QRectF>
#include <algorithm>

std::optional<QPointF> cameraCoreCanvasPoint(QPointF viewPoint, QSizeF viewSize, QSizeF canvasSize) {
  if (viewSize.width() <= 0 || viewSize.height() <= 0 || canvasSize.width() <= 0 || canvasSize.height() <= 0)
    return std::nullopt;
  const double k = std::max(viewSize.width() / canvasSize.width(), viewSize.height() / canvasSize.height());
  const double u = viewPoint.x() - (viewSize.width() - k * canvasSize.width()) / 2;
  const double v = viewPoint.y() - (viewSize.height() - k * canvasSize.height()) / 2;
  if (u < 0 || v < 0 || u > k * canvasSize.width() || v > k * canvasSize.height()) return std::nullopt;
  return QPointF(u / k, v / k);
}

bool CameraCorePreviewDragTracker::mouseDown(QPointF viewPoint, QSizeF viewSize,
                                             CameraCoreOverlayInteractionTarget* target) {
  if (!target) return false;
  const auto point = cameraCoreCanvasPoint(viewPoint, viewSize, target->overlayCanvasSize());
  if (!point) return false;
  if (target->videoLoupeEnabled() && target->videoLoupeContains(*point)) {
    const QSizeF canvas = target->overlayCanvasSize();
    const QPointF centre = target->videoLoupeCenter();
    loupeDragGrabOffset = *point - QPointF(centre.x() * canvas.width(), centre.y() * canvas.height());
    isDraggingLoupe = true;
    return true;
  }
  if (!target->overlayEnabled()) return false;
  const auto slot = target->overlaySlot(*point);
  if (!slot) return false;
  target->selectOverlaySlot(slot);
  const QRectF frame = target->overlayLayout(*slot).frame(target->overlayImageSize(*slot), target->overlayCanvasSize());
  dragGrabOffset = *point - frame.topLeft();
  draggingSlotIndex = *slot;
  isDraggingOverlay = true;
  return true;
}

bool CameraCorePreviewDragTracker::mouseDragged(QPointF viewPoint, QSizeF viewSize,
                                                CameraCoreOverlayInteractionTarget* target) {
  if (!target || (!isDraggingLoupe && !isDraggingOverlay)) return false;
  const QSizeF canvas = target->overlayCanvasSize();
  const auto point = cameraCoreCanvasPoint(viewPoint, viewSize, canvas);
  if (isDraggingLoupe) {
    if (point && canvas.width() > 0 && canvas.height() > 0)
      target->setVideoLoupeCenter(QPointF((point->x() - loupeDragGrabOffset.x()) / canvas.width(),
                                          (point->y() - loupeDragGrabOffset.y()) / canvas.height()));
    return true;
  }
  if (point) {
    const QSizeF size = CameraCoreOverlayLayout::overlaySize(target->overlayImageSize(draggingSlotIndex), canvas,
                                                            target->overlayLayout(draggingSlotIndex).sizePercent);
    if (canvas.width() > 0 && canvas.height() > 0 && size.width() > 0)
      target->moveOverlay(draggingSlotIndex, QPointF((point->x() - dragGrabOffset.x()) / canvas.width(),
                                                     (point->y() - dragGrabOffset.y()) / canvas.height()));
  }
  return true;
}

bool CameraCorePreviewDragTracker::mouseUp() {
  if (isDraggingLoupe) {
    isDraggingLoupe = false;
    return true;
  }
  if (isDraggingOverlay) {
    isDraggingOverlay = false;
    return true;
  }
  return false;
}
