#pragma once

#include <QImage>

// The two images a redaction lays over the source: a hard-edged mosaic and a Gaussian blur. Both
// return a null image when they cannot be made.
namespace RedactionEffects {

// Block size s rounded (halves away from zero), at least 4 below 5.
int mosaicBlockSize(qreal blockSize);
// Down to about one pixel per block smoothly, halved once more, then up without interpolation, so
// each visible cell is about two blocks wide.
QImage mosaic(const QImage& image, qreal blockSize);
// Gaussian blur of standard deviation sigma with the edges repeated outward, as three box passes
// each way: the cost does not grow with sigma.
QImage gaussianBlur(const QImage& image, qreal sigma);

// Makes both effects fail, to exercise the fallback that still hides the source.
void setFailureForTesting(bool fail);

}  // namespace RedactionEffects
