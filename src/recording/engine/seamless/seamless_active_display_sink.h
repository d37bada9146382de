#pragma once

#include "platform/capture/capture_stream.h"
#include "platform/media/media_time.h"
#include "platform/media/pixel_buffer.h"
#include "recording/engine/core/mobility_core_options.h"

#include <QSet>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

class FrameImageContext;
class MultiStreamSink;
class RecordingExclusionMaskingController;
class SerialQueue;

// The stream output of one recorded display: checks and corrects each frame's size, gives it a
// strictly increasing time on the recording's clock (shared by every display) and hands it to the
// display's latest-frame holder on the engine's video queue, whether or not the display is active.
class SeamlessActiveDisplaySink : public std::enable_shared_from_this<SeamlessActiveDisplaySink> {
 public:
  SeamlessActiveDisplaySink(quint32 displayID, std::shared_ptr<MultiStreamSink> sink, MediaTime t0Host, int expectedW,
                            int expectedH, SerialQueue* queue, const MobilityCoreOptions& options);
  ~SeamlessActiveDisplaySink();

  // The stream's output callback, on `queue`.
  void handleFrame(const CaptureFrame& frame);
  // The activation flusher of this display: its latest frame once more through `queue`.
  void reemitLatestFrame();

  // The time a frame captured at host time `captured` is written at (advances the last time).
  MediaTime presentationTime(MediaTime captured);

  const quint32 displayID;
  const std::shared_ptr<MultiStreamSink> sink;
  const MediaTime t0Host;
  const int expectedW;
  const int expectedH;
  SerialQueue* const queue;
  const MobilityCoreOptions options;
  std::shared_ptr<RecordingExclusionMaskingController> exclusionMasking;

  std::atomic<qint64> frameCount{0};
  std::atomic<qint64> mismatchDroppedFrames{0};
  // Input sizes reported as uncorrectable (on `queue`; read after the stream stopped).
  QSet<QString> loggedDimensionMismatches;

 private:
  void hand(const PixelBuffer& frame, MediaTime time);

  std::unique_ptr<FrameImageContext> m_ciContext;
  MediaTime m_lastPTS;
  bool m_loggedFrameCorrection = false;
};

// An aspect-fit copy of `source` centred in a black W × H BGRA buffer from the pool cache; none
// for an empty source or target or when the scaler refuses.
std::optional<PixelBuffer> letterboxedPixelBuffer(const PixelBuffer& source, int width, int height,
                                                  FrameImageContext* context = nullptr);
