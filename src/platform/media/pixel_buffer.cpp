#include "platform/media/pixel_buffer.h"

#include <algorithm>
#include <atomic>

namespace {
int paddedRow(int bytes) { return (bytes + 63) & ~63; }
}  // namespace

void PixelBuffer::layout(PixelBuffer& b, int width, int height, Format format) {
  b.m_width = width;
  b.m_height = height;
  b.m_format = format;
  if (format == Format::bgra) {
    b.m_stride[0] = paddedRow(width * 4);
    b.m_offset[0] = 0;
  } else {
    b.m_stride[0] = paddedRow(width);
    b.m_stride[1] = paddedRow(((width + 1) / 2) * 2);
    b.m_offset[0] = 0;
    b.m_offset[1] = size_t(b.m_stride[0]) * height;
  }
}

namespace {
size_t pixelBufferBytes(int width, int height, PixelBuffer::Format format) {
  if (format == PixelBuffer::Format::bgra) return size_t(paddedRow(width * 4)) * height;
  return size_t(paddedRow(width)) * height + size_t(paddedRow(((width + 1) / 2) * 2)) * ((height + 1) / 2);
}
}  // namespace

uint64_t PixelBuffer::nextIssue() {
  static std::atomic<uint64_t> issued{0};
  return issued.fetch_add(1, std::memory_order_relaxed) + 1;
}

PixelBuffer PixelBuffer::make(int width, int height, Format format) {
  PixelBuffer b;
  if (width <= 0 || height <= 0) return b;
  layout(b, width, height, format);
  b.m_storage = std::make_shared<Storage>();
  b.m_storage->bytes.resize(pixelBufferBytes(width, height, format));
  b.m_issue = nextIssue();
  return b;
}

PixelBuffer PixelBuffer::wrapBGRA(uint8_t* pixels, int width, int height, int bytesPerRow,
                                  std::shared_ptr<void> owner) {
  PixelBuffer b;
  if (!pixels || width <= 0 || height <= 0 || bytesPerRow < width * 4) return b;
  b.m_width = width;
  b.m_height = height;
  b.m_format = Format::bgra;
  b.m_stride[0] = bytesPerRow;
  b.m_offset[0] = 0;
  b.m_storage = std::make_shared<Storage>();
  b.m_storage->external = pixels;
  b.m_storage->owner = std::move(owner);
  b.m_issue = nextIssue();
  return b;
}

uint8_t* PixelBuffer::data(int plane) const {
  if (!m_storage || plane < 0 || plane >= planeCount()) return nullptr;
  return m_storage->base() + m_offset[plane];
}

int PixelBuffer::bytesPerRow(int plane) const {
  return (plane >= 0 && plane < planeCount()) ? m_stride[plane] : 0;
}

PixelBufferPool::PixelBufferPool(int width, int height, PixelBuffer::Format format, int maxBuffers)
    : m_width(width), m_height(height), m_format(format), m_maxBuffers(maxBuffers) {}

PixelBuffer PixelBufferPool::create() {
  PixelBuffer b;
  if (m_width <= 0 || m_height <= 0) return b;
  QMutexLocker lock(&m_mutex);
  for (const auto& storage : m_storages) {
    if (storage.use_count() == 1) {
      PixelBuffer::layout(b, m_width, m_height, m_format);
      b.m_storage = storage;
      b.m_issue = PixelBuffer::nextIssue();
      return b;
    }
  }
  if (int(m_storages.size()) >= m_maxBuffers) return b;
  b = PixelBuffer::make(m_width, m_height, m_format);
  m_storages.push_back(b.m_storage);
  return b;
}

int PixelBufferPool::allocatedCount() const {
  QMutexLocker lock(&m_mutex);
  return int(m_storages.size());
}

void PixelBufferPool::flush() {
  QMutexLocker lock(&m_mutex);
  m_storages.erase(std::remove_if(m_storages.begin(), m_storages.end(),
                                  [](const std::shared_ptr<PixelBuffer::Storage>& s) { return s.use_count() == 1; }),
                   m_storages.end());
}
