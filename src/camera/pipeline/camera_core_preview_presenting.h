#pragma once

#include "camera/model/camera_core_overlay_payload.h"
#include "platform/media/pixel_buffer.h"

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <optional>

// What shows a camera's processed frames. The engine keeps its presenters weakly and hands each
// processed frame over on the main thread; a presenter may be called from any thread, though.
class CameraCorePreviewPresenting {
 public:
  virtual ~CameraCorePreviewPresenting() = default;
  virtual void presentPreviewImage(const QImage& image) = 0;
};

// Through it the Camera 1 preview reads and moves the overlay documents and the video loupe.
// Canvas points are camera-frame pixels, origin top left, y down; normalised points divide them by
// the canvas width and height.
class CameraCoreOverlayInteractionTarget {
 public:
  virtual ~CameraCoreOverlayInteractionTarget() = default;
  virtual bool overlayEnabled() const = 0;
  virtual QSizeF overlayCanvasSize() const = 0;
  virtual std::optional<int> overlaySlot(QPointF canvasPoint) const = 0;
  virtual CameraCoreOverlayLayout overlayLayout(int slot) const = 0;
  virtual QSizeF overlayImageSize(int slot) const = 0;
  virtual void moveOverlay(int slot, QPointF originNormalized) = 0;
  virtual void selectOverlaySlot(std::optional<int> slot) = 0;
  virtual bool videoLoupeEnabled() const = 0;
  virtual bool videoLoupeContains(QPointF canvasPoint) const = 0;
  virtual void setVideoLoupeCenter(QPointF centerNormalized) = 0;
  virtual QPointF videoLoupeCenter() const = 0;
};

// The processed BGRA frame as an image, without copying: the image keeps the buffer alive (a
// pooled buffer goes back to its pool when the image and its copies are gone). Null for a null
// or non-BGRA buffer.
QImage makePreviewImage(const PixelBuffer& buffer);
