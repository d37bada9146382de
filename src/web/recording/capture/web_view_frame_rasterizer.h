#pragma once

#include "platform/media/pixel_buffer.h"

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <optional>

// The pixel operations of a web-tab recording: the fixed frame size of a capture and the
// drawing of a view's image into a frame of that size. Frames are BGRA (QImage's premultiplied
// ARGB32 in memory), zeroed before drawing so that anything not drawn is transparent black.
namespace WebViewFrameRasterizer {

// The window's scale, else the primary screen's, else 2.
double captureScale(std::optional<double> windowScale, std::optional<double> screenScale);
// Bounds in points × scale, rounded half away from zero, each side made even and at least 2.
// Bounds that are not finite measure 0 × 0 (the start refuses them).
QSize capturePixelSize(const QSizeF& bounds, double scale);
// The image scaled to fill width × height (smooth); null for an error, a null image or a size
// below 1. `pool` (of that size) supplies the buffer when given.
PixelBuffer renderCapturedImage(const QImage& image, bool hasError, int width, int height, PixelBufferPool* pool = nullptr);
// A zeroed BGRA buffer of the size (from `pool` when it matches), null for a size below 1.
PixelBuffer makeZeroedFrame(int width, int height, PixelBufferPool* pool);
// A QImage over the buffer's pixels (no copy), for drawing into it.
QImage frameImage(const PixelBuffer& buffer);

}  // namespace WebViewFrameRasterizer
