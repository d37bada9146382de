#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

// What one lens frame needs. Coordinates are Qt's global ones (device-independent pixels, y
// down).
struct ToolkitMagnifierRenderRequest {
  QPointF center;       // lens centre
  QSizeF lensSize;      // the lens on screen
  double zoomLevel = 2.5;
  QRectF screenFrame;   // the display the lens is on
  quint32 displayID = 0;
  std::optional<quint32> exclusionWindowID;  // the magnifier's overlay window on that display
  bool frozen = false;  // the lens is frozen: its picture may stay as it was
};
