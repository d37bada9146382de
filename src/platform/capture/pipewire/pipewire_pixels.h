#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>

// The raw RGB layouts a desktop's stream may offer, named by their bytes in memory (first byte
// first), as PipeWire names them; what a capture hands on is always BGRA, as on X11.
enum class PipeWirePixelFormat { bgrx, bgra, rgbx, rgba, xrgb, argb, xbgr, abgr, rgb, bgr };

namespace PipeWirePixels {

int bytesPerPixel(PipeWirePixelFormat format);
// Whether the fourth byte is alpha (not padding).
bool hasAlpha(PipeWirePixelFormat format);
// Whether the padding byte of a BGRx picture (an RGB32 image as toImage gives it) reads as
// premultiplied alpha: not the same everywhere, and never below a colour channel. A padding
// byte left constant or filled at random fails one or the other.
bool paddingHoldsAlpha(const QImage& picture);

// Copies `size` pixels of `format` at `source` (rows `sourceStride` apart) into BGRA at
// `target`. 32-bit layouts with a padding byte give that byte as it was: nothing reads it.
void copyToBGRA(const uint8_t* source, int sourceStride, PipeWirePixelFormat format, uint8_t* target, int targetStride,
                QSize size);

// The same into a new RGB32 image.
QImage toImage(const uint8_t* source, int sourceStride, PipeWirePixelFormat format, QSize size);

}  // namespace PipeWirePixels
