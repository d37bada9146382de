#pragma once

#include "settings/store/camera_core_overlay_documents.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where a document sits on the camera picture: its height as a share of the frame height and
// its top-left corner in frame-normalised coordinates (origin top left, y down). The canvas is
// the camera frame in pixels.
struct CameraCoreOverlayLayout {
  static constexpr double minimumSizePercent = 0.15;
  static constexpr double maximumSizePercent = 0.9;
  static constexpr double defaultSizePercent = 0.25;

  double sizePercent = defaultSizePercent;
  QPointF originNormalized;

  bool operator==(const CameraCoreOverlayLayout&) const = default;

  static double clampedSizePercent(double sizePercent);
  // The document's size in canvas pixels: its height the clamped share of the canvas height, its
  // width by the image's aspect, narrowed to the canvas width (keeping the aspect) when wider.
  // Zero when the image or the canvas has a side of 0 or less.
  static QSizeF overlaySize(QSizeF imageSize, QSizeF canvasSize, double sizePercent);
  // The size clamped, the origin pulled inside so the whole document lies on the canvas; origin
  // (0, 0) on an unusable canvas.
  CameraCoreOverlayLayout clamped(QSizeF imageSize, QSizeF canvasSize) const;
  // The rectangle in canvas pixels, origin top left.
  QRectF frame(QSizeF imageSize, QSizeF canvasSize) const;
  // The same rectangle with the origin at the bottom left.
  QRectF compositingFrame(QSizeF imageSize, QSizeF canvasSize) const;
};

// One document ready to be drawn over Camera 1: its picture (already turned and flipped as the
// user set it, premultiplied ARGB), the picture's pixel size, its place and its opacity (0…1).
struct CameraCoreOverlayPayload {
  QImage image;
  QSizeF imagePixelSize;
  CameraCoreOverlayLayout layout;
  double opacity = 1.0;

  // Opacity clamped to 0…1; not a number gives 0.
  static CameraCoreOverlayPayload make(QImage image, QSizeF imagePixelSize, CameraCoreOverlayLayout layout,
                                       double opacity);
};

namespace CameraCoreOverlayDocuments {
// A stored slot's placement (size clamped, origin as stored), and storing one (unclamped).
CameraCoreOverlayLayout layoutOf(const CameraCoreOverlayDocumentSlot& slot);
void setLayout(CameraCoreOverlayDocumentSlot& slot, const CameraCoreOverlayLayout& layout);
QPointF defaultOrigin(int index);
// A newly added document: size 0.25 at the slot's default origin, pulled inside the canvas.
CameraCoreOverlayLayout defaultLayout(int slotIndex, QSizeF imageSize, QSizeF canvasSize);
}  // namespace CameraCoreOverlayDocuments
