#include "recording/engine/seamless/seamless_active_display_sink.h"

#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "recording/engine/primitives/frame_image_context.h"
#include "recording/engine/primitives/pixel_buffer_pool_manager.h"
#include "recording/engine/primitives/sck_frame_normalization.h"
#include "recording/engine/seamless/multi_stream_sink.h"

#include <QRect>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
QString seamlessFormatName(const PixelBuffer& buffer) {
  return pixelFormatName(buffer.format() == PixelBuffer::Format::bgra ? 0x42475241u : 0x34323076u);
}
}  // namespace

SeamlessActiveDisplaySink::SeamlessActiveDisplaySink(quint32 displayID, std::shared_ptr<MultiStreamSink> sink,
                                                     MediaTime t0Host, int expectedW, int expectedH, SerialQueue* queue,
                                                     const MobilityCoreOptions& options)
    : displayID(displayID),
      sink(std::move(sink)),
      t0Host(t0Host),
      expectedW(expectedW),
      expectedH(expectedH),
      queue(queue),
      options(options),
      m_ciContext(std::make_unique<FrameImageContext>()) {}

SeamlessActiveDisplaySink::~SeamlessActiveDisplaySink() = default;

MediaTime SeamlessActiveDisplaySink::presentationTime(MediaTime captured) {
  MediaTime time = captured - t0Host;
  if (!time.isValid() || time < MediaTime::zero()) time = MediaTime::zero();
  time = time.convertScale(600);
  if (m_lastPTS.isValid() && time <= m_lastPTS) time = m_lastPTS + MediaTime(1, 600);
  m_lastPTS = time;
  return time;
}

void SeamlessActiveDisplaySink::handleFrame(const CaptureFrame& frame) {
  // A stopped stream's last frame carries no picture: the stream ended, nothing was lost.
  if (frame.status == CaptureFrame::Status::stopped) return;
  const PixelBuffer& image = frame.sample.pixels;
  if (image.isNull() || !frame.sample.presentationTime().isValid()) {
    qlog(QStringLiteral("SeamlessActiveDisplaySink[%1]: Invalid or not-ready sample buffer, skipping").arg(displayID));
    return;
  }
  if (!m_ciContext) {
    ++mismatchDroppedFrames;
    return;
  }
  const SCKFrameNormalization normalized = normalizeSCKFrame(frame, image, int(expectedW), int(expectedH), *m_ciContext);
  PixelBuffer buffer;
  switch (normalized.kind) {
    case SCKFrameNormalization::Kind::dropped:
      if (normalized.reason == SCKFrameDropReason::uncorrectable) {
        ++mismatchDroppedFrames;
        const QString size = QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
        if (!loggedDimensionMismatches.contains(size)) {
          loggedDimensionMismatches.insert(size);
          qlog(QStringLiteral("⚠️ SeamlessActiveDisplaySink[%1]: Could not correct %2 %3 to %4x%5 BGRA")
                   .arg(displayID)
                   .arg(size, seamlessFormatName(image))
                   .arg(expectedW)
                   .arg(expectedH));
        }
      }
      return;
    case SCKFrameNormalization::Kind::corrected:
      if (!m_loggedFrameCorrection) {
        m_loggedFrameCorrection = true;
        qlog(QStringLiteral("🎞️ SeamlessActiveDisplaySink[%1]: Corrected %2x%3 %4 to %5x%6 BGRA")
                 .arg(displayID)
                 .arg(image.width())
                 .arg(image.height())
                 .arg(seamlessFormatName(image))
                 .arg(expectedW)
                 .arg(expectedH));
      }
      buffer = normalized.pixelBuffer;
      break;
    case SCKFrameNormalization::Kind::unchanged:
      buffer = normalized.pixelBuffer;
      break;
  }
  const MediaTime time = presentationTime(frame.sample.presentationTime());
  // A frame that fits is handed on uncopied: the stream never writes into a buffer someone still
  // holds, and holding its few buffers is what keeps this queue from falling behind the screen
  // (the stream skips a tick instead). Copying every frame of every display here would make the
  // queue the bottleneck, and a backlog on it shows the new display before the pointer got there.
  if (buffer.isNull()) {
    ++mismatchDroppedFrames;
    return;
  }
  hand(buffer, time);
}

void SeamlessActiveDisplaySink::hand(const PixelBuffer& frame, MediaTime time) {
  std::weak_ptr<SeamlessActiveDisplaySink> weak = weak_from_this();
  queue->async([weak, frame, time] {
    auto self = weak.lock();
    if (!self) return;
    self->sink->receive(frame, time);
    ++self->frameCount;
  });
}

void SeamlessActiveDisplaySink::reemitLatestFrame() {
  PixelBuffer frame;
  MediaTime time;
  if (sink->latest(&frame, &time)) hand(frame, time);
}

std::optional<PixelBuffer> letterboxedPixelBuffer(const PixelBuffer& source, int width, int height,
                                                  FrameImageContext* context) {
  if (width <= 0 || height <= 0) return std::nullopt;
  const int w = source.width();
  const int h = source.height();
  if (source.isNull() || w <= 0 || h <= 0) return std::nullopt;
  const double scale = std::min(double(height) / double(h), double(width) / double(w));
  if (!std::isfinite(scale) || scale <= 0) return std::nullopt;
  std::unique_ptr<FrameImageContext> own;
  if (!context) {
    own = std::make_unique<FrameImageContext>();
    context = own.get();
  }
  PixelBuffer target = context->pools().makePixelBuffer(width, height, PixelBuffer::Format::bgra);
  // The pool is dry while the encoder still holds its buffers: a frame of our own then.
  if (target.isNull()) target = PixelBuffer::make(width, height, PixelBuffer::Format::bgra);
  if (target.isNull()) return std::nullopt;
  // Pooled buffers come back with an earlier picture in them.
  std::memset(target.data(), 0, size_t(target.bytesPerRow()) * size_t(height));
  const int fitW = std::clamp(int(std::lround(w * scale)), 1, width);
  const int fitH = std::clamp(int(std::lround(h * scale)), 1, height);
  const QRect area((width - fitW) / 2, (height - fitH) / 2, fitW, fitH);
  if (!context->stretchInto(source, target, area)) return std::nullopt;
  return target;
}
