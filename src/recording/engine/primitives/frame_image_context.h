#pragma once

#include "platform/media/pixel_buffer.h"

#include <QRect>

#include <cstdint>

struct SwsContext;
class PixelBufferPoolManager;

// Where corrected frames are drawn: a libswscale context kept between frames (a stream's frames
// keep their size, so the scaler is set up once) and the pool cache the new buffers come from.
// One per frame queue; not thread-safe.
class FrameImageContext {
 public:
  // Buffers from the shared pool cache unless another is given (tests).
  explicit FrameImageContext(PixelBufferPoolManager* pools = nullptr);
  ~FrameImageContext();
  FrameImageContext(const FrameImageContext&) = delete;
  FrameImageContext& operator=(const FrameImageContext&) = delete;

  PixelBufferPoolManager& pools();
  // Stretches all of `source` over all of `destination` (a BGRA buffer). False when the scaler
  // refuses the sizes.
  bool stretch(const PixelBuffer& source, PixelBuffer& destination);
  // Stretches all of `source` over the rectangle `area` of `destination` (a BGRA buffer), leaving
  // the rest of it as it is. False when the area leaves the buffer or the scaler refuses.
  bool stretchInto(const PixelBuffer& source, PixelBuffer& destination, const QRect& area);
  // Copies the top-left part of `source` the size of `destination` (a BGRA buffer no larger than
  // it) pixel for pixel: BGRA as it is, NV12 converted but not resampled. False when `destination`
  // is larger than `source` or the converter refuses.
  bool cropInto(const PixelBuffer& source, PixelBuffer& destination);
  // The last picture a sink made for its writer and the picture it was made from. A still screen
  // hands the same picture on; made again, it would be a new picture to the writer, which then
  // encodes it afresh each tick instead of repeating it.
  const PixelBuffer* madeFrom(uint64_t source, int width, int height) const;
  void keepMade(uint64_t source, const PixelBuffer& made);

 private:
  PixelBufferPoolManager* m_pools;
  SwsContext* m_scaler = nullptr;
  uint64_t m_madeSource = 0;
  PixelBuffer m_made;
};
