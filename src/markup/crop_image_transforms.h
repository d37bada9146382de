#pragma once

#include <QImage>
#include <optional>

// The crop editor's rotate and flip. A null source gives none: there is no bitmap to change.
namespace CropImageTransforms {

// A quarter turn counter-clockwise: a point (x, y) lands at (y, W − x).
std::optional<QImage> rotatedImageQuarterTurn(const QImage& image);
// Mirrored left to right, same size.
std::optional<QImage> horizontallyFlippedImage(const QImage& image);

}  // namespace CropImageTransforms
