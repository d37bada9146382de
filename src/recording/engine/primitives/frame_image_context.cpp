#include "recording/engine/primitives/frame_image_context.h"

#include "recording/engine/primitives/pixel_buffer_pool_manager.h"

#include <cstring>

extern "C" {
#include <libswscale/swscale.h>
}

FrameImageContext::FrameImageContext(PixelBufferPoolManager* pools) : m_pools(pools) {}

FrameImageContext::~FrameImageContext() { sws_freeContext(m_scaler); }

PixelBufferPoolManager& FrameImageContext::pools() { return m_pools ? *m_pools : PixelBufferPoolManager::shared(); }

const PixelBuffer* FrameImageContext::madeFrom(uint64_t source, int width, int height) const {
  if (source == 0 || source != m_madeSource || m_made.isNull()) return nullptr;
  return m_made.width() == width && m_made.height() == height ? &m_made : nullptr;
}

void FrameImageContext::keepMade(uint64_t source, const PixelBuffer& made) {
  m_madeSource = made.isNull() ? 0 : source;
  m_made = made;
}

bool FrameImageContext::stretch(const PixelBuffer& source, PixelBuffer& destination) {
  if (destination.isNull()) return false;
  return stretchInto(source, destination, QRect(0, 0, destination.width(), destination.height()));
}

bool FrameImageContext::stretchInto(const PixelBuffer& source, PixelBuffer& destination, const QRect& area) {
  if (source.isNull() || destination.isNull() || destination.format() != PixelBuffer::Format::bgra) return false;
  if (area.isEmpty() || !QRect(0, 0, destination.width(), destination.height()).contains(area)) return false;
  const AVPixelFormat from = source.format() == PixelBuffer::Format::bgra ? AV_PIX_FMT_BGRA : AV_PIX_FMT_NV12;
  m_scaler = sws_getCachedContext(m_scaler, source.width(), source.height(), from, area.width(), area.height(),
                                  AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!m_scaler) return false;
  const uint8_t* sourcePlanes[4] = {source.data(0), source.planeCount() > 1 ? source.data(1) : nullptr, nullptr, nullptr};
  const int sourceStrides[4] = {source.bytesPerRow(0), source.planeCount() > 1 ? source.bytesPerRow(1) : 0, 0, 0};
  uint8_t* destinationPlanes[4] = {
      destination.data(0) + size_t(area.y()) * size_t(destination.bytesPerRow(0)) + size_t(area.x()) * 4, nullptr,
      nullptr, nullptr};
  const int destinationStrides[4] = {destination.bytesPerRow(0), 0, 0, 0};
  return sws_scale(m_scaler, sourcePlanes, sourceStrides, 0, source.height(), destinationPlanes, destinationStrides) ==
         area.height();
}

bool FrameImageContext::cropInto(const PixelBuffer& source, PixelBuffer& destination) {
  if (source.isNull() || destination.isNull() || destination.format() != PixelBuffer::Format::bgra) return false;
  const int width = destination.width(), height = destination.height();
  if (width > source.width() || height > source.height()) return false;
  if (source.format() == PixelBuffer::Format::bgra) {
    for (int y = 0; y < height; ++y)
      std::memcpy(destination.data() + size_t(y) * size_t(destination.bytesPerRow()),
                  source.data() + size_t(y) * size_t(source.bytesPerRow()), size_t(width) * 4);
    return true;
  }
  // The source's planes read as a picture of the destination's size: the rows keep their strides,
  // so the converter sees the top-left part alone and scales nothing.
  m_scaler = sws_getCachedContext(m_scaler, width, height, AV_PIX_FMT_NV12, width, height, AV_PIX_FMT_BGRA,
                                  SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!m_scaler) return false;
  const uint8_t* sourcePlanes[4] = {source.data(0), source.data(1), nullptr, nullptr};
  const int sourceStrides[4] = {source.bytesPerRow(0), source.bytesPerRow(1), 0, 0};
  uint8_t* destinationPlanes[4] = {destination.data(0), nullptr, nullptr, nullptr};
  const int destinationStrides[4] = {destination.bytesPerRow(0), 0, 0, 0};
  return sws_scale(m_scaler, sourcePlanes, sourceStrides, 0, height, destinationPlanes, destinationStrides) == height;
}
