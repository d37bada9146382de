#pragma once

#include <QImage>
#include <QPointF>
#include <QSizeF>

// Where a document sits on the camera picture: its height as a share of the frame height and
// its top-left corner in frame-normalised coordinates (origin top left).
struct CameraCoreOverlayLayout {
  double sizePercent = 0.25;
  QPointF originNormalized;

  bool operator==(const CameraCoreOverlayLayout&) const = default;
};

// One document ready to be drawn over Camera 1: its picture (already turned and flipped as the
// user set it), the picture's pixel size, its place and its opacity (0…1).
struct CameraCoreOverlayPayload {
  QImage image;
  QSizeF imagePixelSize;
  CameraCoreOverlayLayout layout;
  double opacity = 1.0;
};
