#include "platform/capture/pipewire/pipewire_pixels.h"

#include <libyuv/convert_argb.h>
#include <libyuv/planar_functions.h>

#include <cstring>

namespace PipeWirePixels {

int bytesPerPixel(PipeWirePixelFormat format) {
  return format == PipeWirePixelFormat::rgb || format == PipeWirePixelFormat::bgr ? 3 : 4;
}

bool hasAlpha(PipeWirePixelFormat format) {
  switch (format) {
    case PipeWirePixelFormat::bgra:
    case PipeWirePixelFormat::rgba:
    case PipeWirePixelFormat::argb:
    case PipeWirePixelFormat::abgr: return true;
    default: return false;
  }
}

bool paddingHoldsAlpha(const QImage& picture) {
  if (picture.format() != QImage::Format_RGB32 || picture.isNull()) return false;
  // Read as stored: pixel() would say 255 for every RGB32 alpha.
  const uint first = qAlpha(reinterpret_cast<const QRgb*>(picture.constScanLine(0))[0]);
  bool varies = false;
  for (int y = 0; y < picture.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    for (int x = 0; x < picture.width(); ++x) {
      const int a = qAlpha(row[x]);
      if (qRed(row[x]) > a || qGreen(row[x]) > a || qBlue(row[x]) > a) return false;
      varies = varies || uint(a) != first;
    }
  }
  return varies;
}

// libyuv names a layout by its 32-bit word on a little-endian machine, last byte first: its
// "ARGB" is B, G, R, A in memory, our BGRA.
void copyToBGRA(const uint8_t* source, int sourceStride, PipeWirePixelFormat format, uint8_t* target, int targetStride,
                QSize size) {
  const int w = size.width();
  const int h = size.height();
  if (w <= 0 || h <= 0) return;
  switch (format) {
    case PipeWirePixelFormat::bgrx:
    case PipeWirePixelFormat::bgra:
      if (sourceStride == targetStride && sourceStride == w * 4) {
        std::memcpy(target, source, size_t(sourceStride) * size_t(h));
        return;
      }
      libyuv::ARGBCopy(source, sourceStride, target, targetStride, w, h);
      return;
    case PipeWirePixelFormat::rgbx:
    case PipeWirePixelFormat::rgba:
      libyuv::ABGRToARGB(source, sourceStride, target, targetStride, w, h);
      return;
    case PipeWirePixelFormat::xrgb:
    case PipeWirePixelFormat::argb:
      libyuv::BGRAToARGB(source, sourceStride, target, targetStride, w, h);
      return;
    case PipeWirePixelFormat::xbgr:
    case PipeWirePixelFormat::abgr:
      libyuv::RGBAToARGB(source, sourceStride, target, targetStride, w, h);
      return;
    case PipeWirePixelFormat::bgr:
      libyuv::RGB24ToARGB(source, sourceStride, target, targetStride, w, h);
      return;
    case PipeWirePixelFormat::rgb:
      libyuv::RAWToARGB(source, sourceStride, target, targetStride, w, h);
      return;
  }
}

QImage toImage(const uint8_t* source, int sourceStride, PipeWirePixelFormat format, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  if (image.isNull()) return image;
  copyToBGRA(source, sourceStride, format, image.bits(), int(image.bytesPerLine()), size);
  return image;
}

}  // namespace PipeWirePixels
