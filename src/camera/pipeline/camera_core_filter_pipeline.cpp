#include "camera/pipeline/camera_core_filter_pipeline.h"

#include "camera/model/camera_core_video_loupe.h"
#include "camera/pipeline/camera_core_filter.h"
#include "recording/engine/primitives/pixel_buffer_pool_manager.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <cstring>

CameraCoreFilterPipeline::CameraCoreFilterPipeline(BufferSource bufferSource) : m_bufferSource(std::move(bufferSource)) {
  if (!m_bufferSource)
    m_bufferSource = [](int width, int height) {
      return PixelBufferPoolManager::shared().makePixelBuffer(width, height, PixelBuffer::Format::bgra);
    };
}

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
  if (!look && payloads.empty() && !loupe.enabled && !mirrored) return frame;
  if (frame.isNull() || frame.format() != PixelBuffer::Format::bgra) return frame;
  PixelBuffer out = pooledCopy(frame, mirrored);
  if (out.isNull()) return {};  // no memory for the copy: dropped, never written unprocessed
  if (look) look->apply(CameraCoreImage{out.data(), out.width(), out.height(), out.bytesPerRow()});
  if (!payloads.empty() || loupe.enabled) {
    // Camera pixels are opaque whatever their fourth byte says.
    QImage canvas(out.data(), out.width(), out.height(), out.bytesPerRow(), QImage::Format_RGB32);
    for (const auto& [slot, payload] : payloads) compositeDocument(canvas, slot, payload);
    if (loupe.enabled) drawVideoLoupe(canvas, loupe);
  }
  // A slot emptied since: its scaled picture goes too.
  for (auto it = m_scaledDocuments.begin(); it != m_scaledDocuments.end();)
    it = payloads.count(it.key()) ? std::next(it) : m_scaledDocuments.erase(it);
  return out;
}

PixelBuffer CameraCoreFilterPipeline::processSecondaryFrame(const PixelBuffer& frame, bool mirrored) {
  if (!mirrored || frame.isNull() || frame.format() != PixelBuffer::Format::bgra) return frame;
  return pooledCopy(frame, true);
}

PixelBuffer CameraCoreFilterPipeline::pooledCopy(const PixelBuffer& frame, bool mirrored) {
  PixelBuffer out = m_bufferSource(frame.width(), frame.height());
  if (out.isNull() || out.width() != frame.width() || out.height() != frame.height() ||
      out.format() != PixelBuffer::Format::bgra) {
    // Every pooled buffer is still downstream (the encoder or the preview is behind): the pool
    // grows by one buffer of its own rather than the frame going on unmirrored or without its
    // documents.
    out = PixelBuffer::make(frame.width(), frame.height(), PixelBuffer::Format::bgra);
    if (out.isNull()) return {};
  }
  const int width = frame.width();
  for (int y = 0; y < frame.height(); ++y) {
    const auto* source = reinterpret_cast<const uint32_t*>(frame.data() + size_t(y) * frame.bytesPerRow());
    auto* target = reinterpret_cast<uint32_t*>(out.data() + size_t(y) * out.bytesPerRow());
    if (mirrored) std::reverse_copy(source, source + width, target);
    else std::copy(source, source + width, target);
  }
  return out;
}

void CameraCoreFilterPipeline::compositeDocument(QImage& canvas, int slot, const CameraCoreOverlayPayload& payload) {
  const QSizeF canvasSize(canvas.size());
  const CameraCoreOverlayLayout layout = payload.layout.clamped(payload.imagePixelSize, canvasSize);
  const QRectF rect = layout.frame(payload.imagePixelSize, canvasSize);
  if (rect.width() <= 1 || rect.height() <= 1) return;
  if (payload.image.isNull() || payload.image.width() <= 0 || payload.image.height() <= 0) return;
  // The picture fills the rectangle exactly (whole pixels); it is scaled once, not every frame.
  const QRect target(qRound(rect.x()), qRound(rect.y()), std::max(1, qRound(rect.width())),
                     std::max(1, qRound(rect.height())));
  ScaledDocument& scaled = m_scaledDocuments[slot];
  if (scaled.sourceKey != payload.image.cacheKey() || scaled.size != target.size() || scaled.image.isNull()) {
    scaled.sourceKey = payload.image.cacheKey();
    scaled.size = target.size();
    scaled.image = payload.image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                       .scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  if (scaled.image.isNull()) return;
  QPainter painter(&canvas);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // The alpha is multiplied by the opacity, the colours stay.
  if (payload.opacity < 0.999) painter.setOpacity(std::max(0.0, payload.opacity));
  painter.drawImage(target.topLeft(), scaled.image);
}

std::optional<CameraCoreFilterPipeline::LensGeometry> CameraCoreFilterPipeline::lensGeometry(
    double zoom, double sizePercent, QPointF centerNormalized, QSizeF frameSize) {
  const double width = frameSize.width();
  const double height = frameSize.height();
  if (!(width > 1) || !(height > 1)) return std::nullopt;
  const double z = CameraCoreVideoLoupe::clampedZoom(zoom);
  const double s = CameraCoreVideoLoupe::clampedSizePercent(sizePercent);
  LensGeometry lens;
  lens.diameter = s * std::min(width, height);
  if (lens.diameter <= 2) return std::nullopt;
  const QPointF c = CameraCoreVideoLoupe::clampedCenter(centerNormalized, s, frameSize);
  lens.center = QPointF(c.x() * width, c.y() * height);
  lens.sourceSide = lens.diameter / z;
  if (lens.sourceSide <= 1) return std::nullopt;
  const double radius = lens.diameter / 2;
  lens.rimWidth = std::max(CameraCoreVideoLoupe::rimWidthFraction * lens.diameter, 2.0);
  lens.innerRadius = std::max(radius - lens.rimWidth, 0.85 * radius);
  return lens;
}

void CameraCoreFilterPipeline::drawVideoLoupe(QImage& canvas, const VideoLoupeState& loupe) {
  const auto lens = lensGeometry(loupe.zoom, loupe.sizePercent, loupe.centerNormalized, QSizeF(canvas.size()));
  if (!lens) return;
  const double width = canvas.width();
  const double height = canvas.height();
  const double radius = lens->diameter / 2;
  const double a = lens->sourceSide;
  // The source square is centred on the lens but pushed inside the frame.
  const QPointF sourceCenter(std::min(std::max(lens->center.x(), a / 2), width - a / 2),
                             std::min(std::max(lens->center.y(), a / 2), height - a / 2));
  const QRectF source(sourceCenter - QPointF(a / 2, a / 2), QSizeF(a, a));

  // The magnified content, masked to the inner radius with a soft edge 1.5 pixels wide.
  const QRect area = QRectF(lens->center - QPointF(radius + 1, radius + 1), QSizeF(2 * radius + 2, 2 * radius + 2))
                         .toAlignedRect()
                         .intersected(canvas.rect());
  if (area.isEmpty()) return;
  QImage magnified(area.size(), QImage::Format_ARGB32_Premultiplied);
  magnified.fill(Qt::transparent);
  const QPointF local = lens->center - QPointF(area.topLeft());
  {
    QPainter painter(&magnified);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(local - QPointF(radius, radius), QSizeF(lens->diameter, lens->diameter)), canvas, source);
    const double r = lens->innerRadius;
    QRadialGradient mask(local, r + 0.75);
    mask.setColorAt(std::max(r - 0.75, 0.0) / (r + 0.75), Qt::white);
    mask.setColorAt(1, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(magnified.rect(), mask);
  }
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::Antialiasing);
  // The near-white disc out to the full radius, then the lens over it.
  QRadialGradient disc(lens->center, radius + 0.75);
  disc.setColorAt(std::max(radius - 0.75, 0.0) / (radius + 0.75), QColor::fromRgbF(1, 1, 1, 0.95f));
  disc.setColorAt(1, Qt::transparent);
  painter.fillRect(area, disc);
  painter.drawImage(area.topLeft(), magnified);
}
