#include "camera/pipeline/camera_core_preview_presenting.h"

namespace {
void releasePreviewPixels(void* info) { delete static_cast<PixelBuffer*>(info); }
}  // namespace

QImage makePreviewImage(const PixelBuffer& buffer) {
  if (buffer.isNull() || buffer.format() != PixelBuffer::Format::bgra || buffer.width() <= 0 || buffer.height() <= 0)
    return {};
  // BGRA bytes are Qt's 0xAARRGGBB words on this little-endian machine; the camera's alpha is
  // opaque, which RGB32 assumes.
  auto* kept = new PixelBuffer(buffer);
  return QImage(kept->data(), kept->width(), kept->height(), kept->bytesPerRow(), QImage::Format_RGB32,
                &releasePreviewPixels, kept);
}
