#include "platform/capture/jpeg_encoder.h"

#include "platform/toolkit_free/png_strip_writer.h"

#include <QColorSpace>

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

int turboPixelFormat(const QImage& image) {
  switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: return TJPF_BGRX;
    case QImage::Format_RGB888: return TJPF_RGB;
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied: return TJPF_RGBX;
    default: return -1;
  }
}

bool opaqueImage(const QImage& image) {
  if (!image.hasAlphaChannel()) return true;
  const bool rgba = image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_ARGB32_Premultiplied;
  PngStripWriter::Rows rows{image.constBits(), size_t(image.bytesPerLine()), image.width(), image.height(),
                            rgba ? PngStripWriter::RowLayout::rgba : PngStripWriter::RowLayout::bgra};
  return PngStripWriter::opaque(rows);
}

// The JFIF header's resolution, as Qt's writer puts it: dots per inch from the image's.
void putResolution(uint8_t* file, unsigned long size, const QImage& image) {
  // SOI, then APP0 "JFIF\0", version, units, X density, Y density.
  if (size < 18 || file[2] != 0xff || file[3] != 0xe0 || std::memcmp(file + 6, "JFIF", 5) != 0) return;
  const int x = std::clamp(int(std::lround(image.dotsPerMeterX() * 0.0254)), 1, 65535);
  const int y = std::clamp(int(std::lround(image.dotsPerMeterY() * 0.0254)), 1, 65535);
  file[13] = 1;  // dots per inch
  file[14] = uint8_t(x >> 8);
  file[15] = uint8_t(x);
  file[16] = uint8_t(y >> 8);
  file[17] = uint8_t(y);
}

}  // namespace

namespace JpegEncoder {

bool handles(const QImage& image) {
  if (image.isNull() || turboPixelFormat(image) < 0) return false;
  if (!image.textKeys().isEmpty() || image.colorSpace().isValid()) return false;
  return opaqueImage(image);
}

QByteArray encode(const QImage& image, int quality, QString* error) {
  if (!handles(image)) {
    if (error) *error = QStringLiteral("the image is empty or not 8-bit RGB");
    return {};
  }
  tjhandle compressor = tjInitCompress();
  if (!compressor) {
    if (error) *error = QStringLiteral("the JPEG encoder could not start");
    return {};
  }
  unsigned char* file = nullptr;
  unsigned long size = 0;
  const int failed = tjCompress2(compressor, image.constBits(), image.width(), int(image.bytesPerLine()), image.height(),
                                 turboPixelFormat(image), &file, &size, TJSAMP_420, std::clamp(quality, 0, 100),
                                 TJFLAG_ACCURATEDCT);
  QByteArray bytes;
  if (failed == 0 && file) {
    putResolution(file, size, image);
    bytes = QByteArray(reinterpret_cast<const char*>(file), qsizetype(size));
  } else if (error) {
    *error = QString::fromLocal8Bit(tjGetErrorStr2(compressor));
  }
  tjFree(file);
  tjDestroy(compressor);
  return bytes;
}

}  // namespace JpegEncoder
