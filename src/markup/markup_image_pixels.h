#pragma once

#include <QImage>

// The markup works in image pixels: one unit of a document is one pixel of its picture, whatever
// density the file was tagged with or the screen shows at.
namespace MarkupImagePixels {

// The same pixels with a device pixel ratio of 1. Shares the pixel memory with `image` (no copy)
// until either side is written to.
QImage pixelImage(const QImage& image);

}  // namespace MarkupImagePixels
