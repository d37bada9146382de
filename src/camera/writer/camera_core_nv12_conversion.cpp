#include "camera/writer/camera_core_nv12_conversion.h"

#include <cstdint>

namespace {

// Two picture rows into two luma rows and one row of interleaved chroma. The cost model is
// raised for this loop alone: at the build's default the compiler leaves it scalar (three times
// slower).
__attribute__((optimize("vect-cost-model=dynamic"))) void convertRowPair(const uint8_t* top, const uint8_t* bottom,
                                                                         uint8_t* lumaTop, uint8_t* lumaBottom,
                                                                         uint8_t* chroma, int width) {
  for (int x = 0; x < width; ++x) {
    const uint8_t* p = top + 4 * x;
    const uint8_t* q = bottom + 4 * x;
    lumaTop[x] = uint8_t(((66 * p[2] + 129 * p[1] + 25 * p[0] + 128) >> 8) + 16);
    lumaBottom[x] = uint8_t(((66 * q[2] + 129 * q[1] + 25 * q[0] + 128) >> 8) + 16);
  }
  const int pairs = width / 2;
  for (int i = 0; i < pairs; ++i) {
    const uint8_t* p = top + 8 * i;
    const uint8_t* q = bottom + 8 * i;
    const int b = p[0] + p[4] + q[0] + q[4];
    const int g = p[1] + p[5] + q[1] + q[5];
    const int r = p[2] + p[6] + q[2] + q[6];
    chroma[2 * i] = uint8_t(((-38 * r - 74 * g + 112 * b + 512) >> 10) + 128);
    chroma[2 * i + 1] = uint8_t(((112 * r - 94 * g - 18 * b + 512) >> 10) + 128);
  }
  if (width % 2) {  // an odd last column pairs with itself
    const uint8_t* p = top + 4 * (width - 1);
    const uint8_t* q = bottom + 4 * (width - 1);
    const int b = 2 * (p[0] + q[0]), g = 2 * (p[1] + q[1]), r = 2 * (p[2] + q[2]);
    chroma[width - 1] = uint8_t(((-38 * r - 74 * g + 112 * b + 512) >> 10) + 128);
    chroma[width] = uint8_t(((112 * r - 94 * g - 18 * b + 512) >> 10) + 128);
  }
}

}  // namespace

namespace CameraCoreNV12Conversion {

bool convert(const PixelBuffer& bgra, const PixelBuffer& nv12) {
  if (bgra.isNull() || nv12.isNull() || bgra.format() != PixelBuffer::Format::bgra ||
      nv12.format() != PixelBuffer::Format::nv12 || bgra.width() != nv12.width() || bgra.height() != nv12.height())
    return false;
  const int width = bgra.width();
  const int height = bgra.height();
  for (int row = 0; row < height; row += 2) {
    const int next = row + 1 < height ? row + 1 : row;  // an odd last row pairs with itself
    convertRowPair(bgra.data(0) + size_t(row) * bgra.bytesPerRow(0), bgra.data(0) + size_t(next) * bgra.bytesPerRow(0),
                   nv12.data(0) + size_t(row) * nv12.bytesPerRow(0), nv12.data(0) + size_t(next) * nv12.bytesPerRow(0),
                   nv12.data(1) + size_t(row / 2) * nv12.bytesPerRow(1), width);
  }
  return true;
}

}  // namespace CameraCoreNV12Conversion
