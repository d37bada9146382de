#include "recording/engine/primitives/sck_frame_normalization.h"

#include "platform/foundation/log.h"
#include "recording/engine/primitives/frame_image_context.h"
#include "recording/engine/primitives/pixel_buffer_pool_manager.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>

SCKFrameNormalization normalizeSCKFrame(const CaptureFrame& frame, const PixelBuffer& pixels, int width, int height,
                                        FrameImageContext& context) {
  // A stopped stream's last frame carries no picture: it is a stop, not a broken frame.
  if (frame.status == CaptureFrame::Status::stopped) return SCKFrameNormalization::dropped(SCKFrameDropReason::streamStopped);
  if (pixels.height() < 1 || pixels.width() < 1 || height < 2 || width < 2)
    return SCKFrameNormalization::dropped(SCKFrameDropReason::uncorrectable);
  // Every format a PixelBuffer holds (BGRA, NV12) is one the writer takes: only the size decides.
  if (pixels.width() == width && pixels.height() == height) return SCKFrameNormalization::unchanged(pixels);
  // A display of an odd size is written at the even size an encoder takes, one column or row
  // short: its last column and row are left out rather than every pixel resampled by a fraction
  // of a pixel, which would soften each edge and line of text on the screen.
  if (const int extraWidth = pixels.width() - width, extraHeight = pixels.height() - height;
      extraWidth >= 0 && extraWidth <= 1 && extraHeight >= 0 && extraHeight <= 1) {
    PixelBuffer target = context.pools().makePixelBuffer(width, height, PixelBuffer::Format::bgra);
    if (!target.isNull() && context.cropInto(pixels, target)) return SCKFrameNormalization::corrected(target);
    return SCKFrameNormalization::dropped(SCKFrameDropReason::uncorrectable);
  }
  if (std::optional<PixelBuffer> rendered = renderFrameImage(pixels, width, height, context))
    return SCKFrameNormalization::corrected(*rendered);
  return SCKFrameNormalization::dropped(SCKFrameDropReason::uncorrectable);
}

namespace {
QString frameFormatName(const PixelBuffer& image) {
  return pixelFormatName(image.format() == PixelBuffer::Format::bgra ? 0x42475241u : 0x34323076u);
}
}  // namespace

std::optional<PixelBuffer> sinkWritableFrame(const CaptureFrame& frame, int width, int height, FrameImageContext& context,
                                             const QString& sinkName, std::atomic<qint64>& dropped,
                                             bool& loggedCorrection) {
  const PixelBuffer& image = frame.sample.pixels;
  if (frame.status != CaptureFrame::Status::stopped)
    if (const PixelBuffer* made = context.madeFrom(image.pictureId(), width, height)) return *made;
  const SCKFrameNormalization normalized = normalizeSCKFrame(frame, image, width, height, context);
  const auto logFrame = [&](const QString& what) {
    qlog(what.arg(sinkName)
             .arg(image.width())
             .arg(image.height())
             .arg(frameFormatName(image))
             .arg(width)
             .arg(height));
  };
  PixelBuffer buffer;
  switch (normalized.kind) {
    case SCKFrameNormalization::Kind::dropped:
      if (normalized.reason == SCKFrameDropReason::uncorrectable) {
        const qint64 count = ++dropped;
        if (count == 1 || count % 30 == 0)
          logFrame(QStringLiteral("⚠️ %1: Could not correct frame %2x%3 format %4 to %5x%6 BGRA"));
      }
      return std::nullopt;
    case SCKFrameNormalization::Kind::corrected:
      if (!loggedCorrection) {
        loggedCorrection = true;
        logFrame(QStringLiteral("🎞️ %1: Corrected %2x%3 %4 to %5x%6 BGRA"));
      }
      buffer = normalized.pixelBuffer;
      break;
    case SCKFrameNormalization::Kind::unchanged:
      buffer = normalized.pixelBuffer;
      break;
  }
  // The sink takes the stream's buffer over: nothing writes into a delivered buffer, and the
  // stream reuses it only after the writer let it go. Anything not BGRA gets a BGRA copy.
  if (!buffer.isNull() && buffer.format() == PixelBuffer::Format::bgra) {
    if (normalized.kind == SCKFrameNormalization::Kind::corrected) context.keepMade(image.pictureId(), buffer);
    return buffer;
  }
  const auto copy = buffer.isNull() ? std::nullopt : renderFrameImage(buffer, buffer.width(), buffer.height(), context);
  if (!copy) ++dropped;
  else context.keepMade(image.pictureId(), *copy);
  return copy;
}

std::optional<PixelBuffer> renderFrameImage(const PixelBuffer& image, int width, int height, FrameImageContext& context) {
  if (image.isNull() || image.width() <= 1 || image.height() <= 1) return std::nullopt;
  const double sx = double(width) / double(image.width());
  const double sy = double(height) / double(image.height());
  if (!std::isfinite(sx) || !std::isfinite(sy) || sx <= 0 || sy <= 0) return std::nullopt;
  PixelBuffer target = context.pools().makePixelBuffer(width, height, PixelBuffer::Format::bgra);
  if (target.isNull()) return std::nullopt;
  if (!context.stretch(image, target)) return std::nullopt;
  return target;
}

std::optional<PixelBuffer> writableFramePixelBuffer(const PixelBuffer& pixels, FrameImageContext& context) {
  if (pixels.isNull()) return std::nullopt;
  if (pixels.format() == PixelBuffer::Format::bgra || pixels.format() == PixelBuffer::Format::nv12) return pixels;
  if (pixels.width() < 2 || pixels.height() < 2) return std::nullopt;
  return renderFrameImage(pixels, pixels.width(), pixels.height(), context);
}

std::optional<PixelBuffer> copyBGRAPixelBuffer(const PixelBuffer& pixels) {
  if (pixels.isNull() || pixels.width() <= 1 || pixels.height() <= 1 || pixels.format() != PixelBuffer::Format::bgra)
    return std::nullopt;
  PixelBuffer copy = PixelBuffer::make(pixels.width(), pixels.height(), PixelBuffer::Format::bgra);
  if (copy.isNull() || !pixels.data() || !copy.data()) return std::nullopt;
  const int row = std::min({pixels.width() * 4, pixels.bytesPerRow(), copy.bytesPerRow()});
  if (row <= 0) return std::nullopt;
  for (int y = 0; y < pixels.height(); ++y)
    std::memcpy(copy.data() + size_t(y) * copy.bytesPerRow(), pixels.data() + size_t(y) * pixels.bytesPerRow(),
                size_t(row));
  return copy;
}

QString pixelFormatName(uint32_t code) {
  const char bytes[4] = {char((code >> 24) & 0xff), char((code >> 16) & 0xff), char((code >> 8) & 0xff),
                         char(code & 0xff)};
  for (char c : bytes)
    if (uchar(c) < 0x20 || uchar(c) > 0x7e) return QString::number(code);
  return QString::fromLatin1(bytes, 4);
}

void removeRejectedRecordingFile(const QString& path) {
  QFile file(path);
  if (!file.exists()) return;
  if (!file.remove())
    qlog(QStringLiteral("❌ SCK frame normalization: Could not remove rejected recording ") + QFileInfo(path).fileName() +
         QStringLiteral(" — ") + file.errorString());
}
