#pragma once

#include "platform/media/pixel_buffer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct AVFrame;

// Frames of one size in the encoders' 4:2:0 layout, converted from BGRA pictures as they are
// queued for a movie. A queued picture otherwise holds its producer's buffer (a capture stream's
// shared memory, a camera's pooled buffer) until the encoder takes it; an encoder that falls
// behind, as every one does while it warms up, then drains the producer's few buffers and the
// producer skips frames. A converted frame frees that buffer at once and takes less than half
// its memory. Frames are reused once the encoder has let go of them, and given back to the system
// once more of them are free than the flow of pictures uses again. The same picture queued
// again (a still screen's stream repeats its last one on every tick) is the frame converted
// last time, shared, not converted again: the encoder only reads it.
class I420FramePool {
 public:
  I420FramePool(int width, int height, int maxFrames);
  // A pool whose size may change while it is used (a share of a budget others take part in too):
  // asked before each new frame; free frames beyond it are given back.
  I420FramePool(int width, int height, std::function<size_t()> maxFrames);
  ~I420FramePool();
  I420FramePool(const I420FramePool&) = delete;
  I420FramePool& operator=(const I420FramePool&) = delete;

  // `pixels` converted into a free frame of the pool; nullptr when the picture is not a BGRA one
  // of the pool's size, or every frame is still queued or with the encoder (the caller then
  // queues the picture as it is, for the encoder to convert or scale).
  std::shared_ptr<AVFrame> convert(const PixelBuffer& pixels);
  // The frames the pool holds, in use or free.
  size_t frameCount() const;
  // Free frames kept beyond the one being handed out, for the steady flow's ups and downs.
  static constexpr size_t kSpareFrames = 4;

 private:
  std::shared_ptr<AVFrame> take();

  const int m_width;
  const int m_height;
  const std::function<size_t()> m_maxFrames;
  mutable std::mutex m_mutex;
  std::vector<std::shared_ptr<AVFrame>> m_frames;
  uint64_t m_lastPicture = 0;  // the pictureId of what m_last holds, converted
  std::shared_ptr<AVFrame> m_last;
};
