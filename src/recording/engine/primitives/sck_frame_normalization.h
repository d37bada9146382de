#pragma once

#include "platform/capture/capture_stream.h"
#include "platform/media/pixel_buffer.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <optional>

class FrameImageContext;

// Why a captured frame is not written: the stream stopped (callers drop it silently), or its
// size is unusable or the correction failed (callers count it and warn).
enum class SCKFrameDropReason { streamStopped, uncorrectable };

// Whether a captured frame is written as it is, replaced by a corrected copy of the writer's
// size in BGRA, or dropped.
struct SCKFrameNormalization {
  enum class Kind { unchanged, corrected, dropped };
  Kind kind = Kind::dropped;
  PixelBuffer pixelBuffer;  // unchanged: the frame's own; corrected: the new one
  SCKFrameDropReason reason = SCKFrameDropReason::uncorrectable;

  static SCKFrameNormalization unchanged(const PixelBuffer& b) { return {Kind::unchanged, b, {}}; }
  static SCKFrameNormalization corrected(const PixelBuffer& b) { return {Kind::corrected, b, {}}; }
  static SCKFrameNormalization dropped(SCKFrameDropReason r) { return {Kind::dropped, {}, r}; }
};

// `pixels` is the frame's picture; W × H the writer's size. A frame of the writer's size in a
// format it takes (BGRA or NV12) passes through without any allocation; one a column or a row
// larger (an odd display for a writer of even size) is cut to W × H, every pixel kept as it was;
// any other size is stretched to fill W × H (the aspect ratio is not kept). Corrected frames are
// drawn into pooled BGRA buffers.
SCKFrameNormalization normalizeSCKFrame(const CaptureFrame& frame, const PixelBuffer& pixels, int width, int height,
                                        FrameImageContext& context);
// The BGRA buffer of W × H a screen sink writes for `frame`, or none when it is dropped: a stopped
// stream's frame silently; one that cannot be corrected is counted in `dropped` and warned about on
// the first and every 30th, so a stream of bad frames does not flood the log; the first correction
// is logged once (`loggedCorrection`). `sinkName` starts the log lines.
std::optional<PixelBuffer> sinkWritableFrame(const CaptureFrame& frame, int width, int height, FrameImageContext& context,
                                             const QString& sinkName, std::atomic<qint64>& dropped,
                                             bool& loggedCorrection);
// A new BGRA buffer of W × H from the pool cache with the picture stretched over it, or none.
std::optional<PixelBuffer> renderFrameImage(const PixelBuffer& image, int width, int height, FrameImageContext& context);
// The buffer itself when the writer takes its format; a BGRA copy of the same size otherwise;
// none when it is smaller than 2 × 2.
std::optional<PixelBuffer> writableFramePixelBuffer(const PixelBuffer& pixels, FrameImageContext& context);
// A deep copy (not from the pool cache), or none for sizes of 1 or less.
std::optional<PixelBuffer> copyBGRAPixelBuffer(const PixelBuffer& pixels);
// The four-character text of a format code ("BGRA"), or its decimal number when not printable.
QString pixelFormatName(uint32_t code);
// Deletes a recording an engine rejected, when it exists; a failure is logged.
void removeRejectedRecordingFile(const QString& path);
