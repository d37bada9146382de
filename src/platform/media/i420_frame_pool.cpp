#include "platform/media/i420_frame_pool.h"
#include "platform/media/bgra_to_i420.h"

#include <algorithm>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// A fresh frame's pages are otherwise faulted in one at a time by the first conversion into it,
// several times what the conversion itself costs; mapping them in one call is much cheaper.
// Kernels without it (before 5.14) simply fault as before.
void populate(AVFrame* frame) {
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  for (AVBufferRef* buffer : frame->buf) {
    if (!buffer) continue;
    const uintptr_t start = (uintptr_t(buffer->data) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(buffer->data) + buffer->size) & ~(page - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
  }
}

}  // namespace

I420FramePool::I420FramePool(int width, int height, int maxFrames)
    : m_width(width), m_height(height), m_maxFrames(size_t(std::max(0, maxFrames))) {}

I420FramePool::~I420FramePool() = default;

std::shared_ptr<AVFrame> I420FramePool::take() {
  std::lock_guard lock(m_mutex);
  for (const auto& frame : m_frames) {
    // Held elsewhere while queued; the encoder may keep its own reference to the planes a while.
    if (frame.use_count() == 1 && av_frame_is_writable(frame.get())) return frame;
  }
  if (m_frames.size() >= m_maxFrames) return nullptr;
  std::shared_ptr<AVFrame> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
  if (!frame) return nullptr;
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = m_width;
  frame->height = m_height;
  if (av_frame_get_buffer(frame.get(), 0) < 0) return nullptr;
  populate(frame.get());
  m_frames.push_back(frame);
  return frame;
}

std::shared_ptr<AVFrame> I420FramePool::convert(const PixelBuffer& pixels) {
  if (pixels.isNull() || pixels.format() != PixelBuffer::Format::bgra || pixels.width() != m_width ||
      pixels.height() != m_height)
    return nullptr;
  const uint64_t picture = pixels.pictureId();
  {
    std::lock_guard lock(m_mutex);
    if (m_last && picture == m_lastPicture) return m_last;
  }
  std::shared_ptr<AVFrame> frame = take();
  // Converted outside the lock: the frame is ours alone until it is queued.
  if (!frame || !convertBgraToI420(pixels, frame.get())) return nullptr;
  std::lock_guard lock(m_mutex);
  m_lastPicture = picture;
  m_last = frame;
  return frame;
}
