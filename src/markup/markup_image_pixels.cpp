#include "markup/markup_image_pixels.h"

#include <QColorSpace>

namespace MarkupImagePixels {

QImage pixelImage(const QImage& image) {
  if (image.isNull() || image.devicePixelRatio() == 1) return image;
  // Setting the ratio on a shared image would copy every pixel (a 5000 × 3000 picture is 60 MB);
  // a read-only image over the same memory, which keeps the original alive, costs nothing.
  auto* keep = new QImage(image);
  QImage view(keep->constBits(), keep->width(), keep->height(), keep->bytesPerLine(), keep->format(),
              [](void* info) { delete static_cast<QImage*>(info); }, keep);
  if (view.isNull()) {
    delete keep;
    QImage copy = image.copy();
    copy.setDevicePixelRatio(1);
    return copy;
  }
  if (!keep->colorTable().isEmpty()) view.setColorTable(keep->colorTable());
  view.setColorSpace(keep->colorSpace());
  return view;
}

}  // namespace MarkupImagePixels
