#include "platform/media/i420_frame_pool.h"
#include "platform/media/bgra_to_i420.h"

#include <algorithm>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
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
    : I420FramePool(width, height, [frames = size_t(std::max(0, maxFrames))] { return frames; }) {}

I420FramePool::I420FramePool(int width, int height, std::function<size_t()> maxFrames)
    : m_width(width), m_height(height), m_maxFrames(std::move(maxFrames)) {}

I420FramePool::~I420FramePool() = default;

namespace {

// A frame whose planes are a mapping of their own: letting it go gives its memory back to the
// system at once, where the allocator would keep a freed frame's pages for the process.
std::shared_ptr<AVFrame> mappedFrame(int width, int height) {
  const auto align = [](size_t value) { return (value + 63) & ~size_t(63); };
  const size_t lumaStride = align(size_t(width));
  const size_t chromaStride = align(size_t(width + 1) / 2);
  const size_t lumaBytes = lumaStride * size_t(height);
  const size_t chromaBytes = chromaStride * size_t((height + 1) / 2);
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  // Readers of a plane may read a little past its end (SIMD), as into any FFmpeg buffer.
  const size_t bytes = (lumaBytes + 2 * chromaBytes + AV_INPUT_BUFFER_PADDING_SIZE + page - 1) & ~(page - 1);
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
  AVBufferRef* buffer = av_buffer_create(
      static_cast<uint8_t*>(memory), bytes, [](void* length, uint8_t* data) { munmap(data, reinterpret_cast<size_t>(length)); },
      reinterpret_cast<void*>(bytes), 0);
  if (!buffer) {
    munmap(memory, bytes);
    return nullptr;
  }
  std::shared_ptr<AVFrame> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
  if (!frame) {
    av_buffer_unref(&buffer);
    return nullptr;
  }
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = width;
  frame->height = height;
  frame->buf[0] = buffer;
  frame->data[0] = buffer->data;
  frame->data[1] = buffer->data + lumaBytes;
  frame->data[2] = buffer->data + lumaBytes + chromaBytes;
  frame->linesize[0] = int(lumaStride);
  frame->linesize[1] = frame->linesize[2] = int(chromaStride);
  return frame;
}

}  // namespace

std::shared_ptr<AVFrame> I420FramePool::take() {
  const size_t most = m_maxFrames();
  std::lock_guard lock(m_mutex);
  std::shared_ptr<AVFrame> found;
  size_t spare = 0;
  for (auto it = m_frames.begin(); it != m_frames.end();) {
    // Held elsewhere while queued; the encoder may keep its own reference to the planes a while.
    const bool free = it->use_count() == 1 && av_frame_is_writable(it->get());
    if (free && !found) {
      found = *it;
    } else if (free && (++spare > kSpareFrames || m_frames.size() > most)) {
      // A backlog that has drained leaves the frames it took free: what the steady flow does not
      // use again goes back, and a recording does not keep its busiest moment's memory (nor more
      // than a share that has shrunk since).
      it = m_frames.erase(it);
      continue;
    }
    ++it;
  }
  if (found) return found;
  if (m_frames.size() >= most) return nullptr;
  std::shared_ptr<AVFrame> frame = mappedFrame(m_width, m_height);
  if (!frame) return nullptr;
  populate(frame.get());
  m_frames.push_back(frame);
  return frame;
}

size_t I420FramePool::frameCount() const {
  std::lock_guard lock(m_mutex);
  return m_frames.size();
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
