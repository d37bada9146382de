#pragma once

#include "platform/media/pixel_buffer.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <optional>

class QWidget;

// Where a view's pixels lie in the X window of its top-level, in that window's pixels.
struct WebViewWindowPlacement {
  quint32 window = 0;
  QRect rect;
  // Something of its own window lies over the view (another tab's view, the home page), or the
  // window is not on screen: the window's pixels do not show it.
  bool covered = false;
};

// The interface-thread side of frame capture: measuring a tab's view and taking its image.
namespace WebViewFrameGrab {

// The view's window's device pixel ratio, else the primary screen's, else 2.
double captureScale(const QWidget* view);
// 0 × 0 for a view without area; otherwise as WebViewFrameRasterizer::capturePixelSize.
QSize capturePixelSize(const QWidget* view);
// What the view shows now, in device pixels; null when the view cannot be drawn.
QImage grab(QWidget* view);
// The view drawn into a frame of width × height (the fallback when its images keep failing).
PixelBuffer renderViewLayer(QWidget* view, int width, int height);
// Where the view lies in its X window; none off X11 or before its window was ever created.
std::optional<WebViewWindowPlacement> windowPlacement(QWidget* view);
// As above; a view never laid out first gets the frame's size in points at the capture scale.
PixelBuffer renderViewLayerEnsuringSize(QWidget* view, int width, int height);

}  // namespace WebViewFrameGrab
