#include "markup/crop_image_transforms.h"

#include <QTransform>

namespace CropImageTransforms {

std::optional<QImage> rotatedImageQuarterTurn(const QImage& image) {
  if (image.isNull()) return std::nullopt;
  QImage turned = image.convertToFormat(QImage::Format_ARGB32_Premultiplied).transformed(QTransform().rotate(-90));
  if (turned.isNull()) return std::nullopt;
  turned.setDevicePixelRatio(image.devicePixelRatio());
  return turned;
}

std::optional<QImage> horizontallyFlippedImage(const QImage& image) {
  if (image.isNull()) return std::nullopt;
  QImage mirrored = image.convertToFormat(QImage::Format_ARGB32_Premultiplied).mirrored(true, false);
  if (mirrored.isNull()) return std::nullopt;
  return mirrored;
}

}  // namespace CropImageTransforms
