#pragma once

#include "platform/media/pixel_buffer.h"

#include <cstddef>
#include <cstdint>

struct SwsContext;

// Turns what a camera hands over (packed YUYV, NV12 or Motion-JPEG) into BGRA: the planar and
// packed encodings through libswscale, JPEG through libjpeg-turbo. One converter per stream; it
// keeps its scaler and decoder between frames. Not thread-safe.
class CameraFrameConverter {
 public:
  CameraFrameConverter();
  ~CameraFrameConverter();
  CameraFrameConverter(const CameraFrameConverter&) = delete;
  CameraFrameConverter& operator=(const CameraFrameConverter&) = delete;

  static bool canConvert(uint32_t fourcc);

  // Converts one frame of `width` x `height` with `bytesPerLine` (0: the encoding's natural
  // pitch) into `target`, a BGRA buffer of the same size. False when the data is short, corrupt
  // or of another encoding; `target` is then left in an unspecified state.
  bool convert(uint32_t fourcc, const uint8_t* data, size_t size, int width, int height, int bytesPerLine,
               const PixelBuffer& target);

 private:
  bool convertWithScaler(uint32_t fourcc, const uint8_t* data, size_t size, int width, int height, int bytesPerLine,
                         const PixelBuffer& target);
  bool decodeJpeg(const uint8_t* data, size_t size, int width, int height, const PixelBuffer& target);

  SwsContext* m_sws = nullptr;
  void* m_jpeg = nullptr;  // tjhandle
};
