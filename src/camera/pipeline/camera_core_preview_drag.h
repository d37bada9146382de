#pragma once

#include "camera/pipeline/camera_core_preview_presenting.h"

#include <QPointF>
#include <QSizeF>
#include <optional>

// The preview shows the frame scaled to fill the view, centred, the overflow cropped. The canvas
// point under a view point (both y down); none outside the picture or for an empty view or canvas.
std::optional<QPointF> cameraCoreCanvasPoint(QPointF viewPoint, QSizeF viewSize, QSizeF canvasSize);

// Dragging documents and the loupe on the Camera 1 preview. The loupe wins over a document under
// it; the target clamps what it is given. Each call answers whether it used the event (otherwise
// the view passes it on).
class CameraCorePreviewDragTracker {
 public:
  bool mouseDown(QPointF viewPoint, QSizeF viewSize, CameraCoreOverlayInteractionTarget* target);
  bool mouseDragged(QPointF viewPoint, QSizeF viewSize, CameraCoreOverlayInteractionTarget* target);
  bool mouseUp();

  bool isDraggingOverlay = false;
  int draggingSlotIndex = 0;
  QPointF dragGrabOffset;
  bool isDraggingLoupe = false;
  QPointF loupeDragGrabOffset;
};
