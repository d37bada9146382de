#include "camera/pipeline/camera_core_filter_pipeline.h"

#include "camera/pipeline/camera_core_filter.h"

#include <algorithm>
#include <cstring>

CameraCoreFilterPipeline::CameraCoreFilterPipeline() = default;

void CameraCoreFilterPipeline::setOverlayPayloads(const std::map<int, CameraCoreOverlayPayload>& payloads) {
  std::map<int, CameraCoreOverlayPayload> kept;
  for (const auto& [slot, payload] : payloads)
    if (isOverlaySlot(slot)) kept.emplace(slot, payload);
  QMutexLocker lock(&m_overlayLock);
  m_overlayPayloads = std::move(kept);
}

void CameraCoreFilterPipeline::setOverlayPayload(const std::optional<CameraCoreOverlayPayload>& payload, int slot) {
  if (!isOverlaySlot(slot)) return;
  QMutexLocker lock(&m_overlayLock);
  if (payload)
    m_overlayPayloads[slot] = *payload;
  else
    m_overlayPayloads.erase(slot);
}

void CameraCoreFilterPipeline::removeOverlayPayload(int slot) {
  if (!isOverlaySlot(slot)) return;
  QMutexLocker lock(&m_overlayLock);
  m_overlayPayloads.erase(slot);
}

void CameraCoreFilterPipeline::clearOverlayPayloads() {
  QMutexLocker lock(&m_overlayLock);
  m_overlayPayloads.clear();
}

std::optional<CameraCoreOverlayLayout> CameraCoreFilterPipeline::overlayLayout(int slot) const {
  QMutexLocker lock(&m_overlayLock);
  const auto it = m_overlayPayloads.find(slot);
  if (it == m_overlayPayloads.end()) return std::nullopt;
  return it->second.layout;
}

std::optional<QSizeF> CameraCoreFilterPipeline::overlayImagePixelSize(int slot) const {
  QMutexLocker lock(&m_overlayLock);
  const auto it = m_overlayPayloads.find(slot);
  if (it == m_overlayPayloads.end()) return std::nullopt;
  return it->second.imagePixelSize;
}

std::vector<int> CameraCoreFilterPipeline::activeOverlaySlots() const {
  QMutexLocker lock(&m_overlayLock);
  std::vector<int> occupied;
  for (const auto& entry : m_overlayPayloads) occupied.push_back(entry.first);
  return occupied;
}

void CameraCoreFilterPipeline::updateOverlayLayout(int slot, const CameraCoreOverlayLayout& layout) {
  QMutexLocker lock(&m_overlayLock);
  const auto it = m_overlayPayloads.find(slot);
  if (it != m_overlayPayloads.end()) it->second.layout = layout;
}

void CameraCoreFilterPipeline::setVideoLoupe(bool enabled, double zoom, double sizePercent, QPointF centerNormalized) {
  QMutexLocker lock(&m_overlayLock);
  m_videoLoupeState.enabled = enabled;
  m_videoLoupeState.zoom = std::clamp(zoom, 1.5, 4.0);
  m_videoLoupeState.sizePercent = std::clamp(sizePercent, 0.18, 0.45);
  m_videoLoupeState.centerNormalized =
      QPointF(std::clamp(centerNormalized.x(), 0.0, 1.0), std::clamp(centerNormalized.y(), 0.0, 1.0));
}

void CameraCoreFilterPipeline::setVideoLoupeCenter(QPointF centerNormalized) {
  QMutexLocker lock(&m_overlayLock);
  m_videoLoupeState.centerNormalized =
      QPointF(std::clamp(centerNormalized.x(), 0.0, 1.0), std::clamp(centerNormalized.y(), 0.0, 1.0));
}

QPointF CameraCoreFilterPipeline::videoLoupeCenter() const {
  QMutexLocker lock(&m_overlayLock);
  return m_videoLoupeState.centerNormalized;
}

CameraCoreFilterPipeline::VideoLoupeState CameraCoreFilterPipeline::videoLoupeState() const {
  QMutexLocker lock(&m_overlayLock);
  return m_videoLoupeState;
}

PixelBuffer CameraCoreFilterPipeline::processPrimaryFrame(const PixelBuffer& frame, bool mirrored) {
  std::map<int, CameraCoreOverlayPayload> payloads;
  VideoLoupeState loupe;
  {
    QMutexLocker lock(&m_overlayLock);
    payloads = m_overlayPayloads;
    loupe = m_videoLoupeState;
  }
  // Read once: a frame uses either the old or the new look.
  const CameraCoreFilter* look = CameraCoreFilterRegistry::filter(activeFilter.load());
  if (!look && !mirrored) return frame;
  if (frame.isNull() || frame.format() != PixelBuffer::Format::bgra) return frame;
  PixelBuffer out = pooledCopy(frame, m_primaryPool, mirrored);
  if (out.isNull()) return frame;  // every buffer still in use downstream: the frame goes on unprocessed
  if (look) look->apply(CameraCoreImage{out.data(), out.width(), out.height(), out.bytesPerRow()});
  return out;
}

PixelBuffer CameraCoreFilterPipeline::processSecondaryFrame(const PixelBuffer& frame, bool mirrored) {
  if (!mirrored || frame.isNull() || frame.format() != PixelBuffer::Format::bgra) return frame;
  PixelBuffer out = pooledCopy(frame, m_secondaryPool, true);
  return out.isNull() ? frame : out;
}

PixelBuffer CameraCoreFilterPipeline::pooledCopy(const PixelBuffer& frame, std::unique_ptr<PixelBufferPool>& pool,
                                                 bool mirrored) {
  if (!pool || pool->width() != frame.width() || pool->height() != frame.height())
    pool = std::make_unique<PixelBufferPool>(frame.width(), frame.height(), PixelBuffer::Format::bgra, 6);
  PixelBuffer out = pool->create();
  if (out.isNull()) return out;
  const int width = frame.width();
  for (int y = 0; y < frame.height(); ++y) {
    const auto* source = reinterpret_cast<const uint32_t*>(frame.data() + size_t(y) * frame.bytesPerRow());
    auto* target = reinterpret_cast<uint32_t*>(out.data() + size_t(y) * out.bytesPerRow());
    if (mirrored) std::reverse_copy(source, source + width, target);
    else std::copy(source, source + width, target);
  }
  return out;
}
