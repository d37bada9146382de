#include "recording/engine/primitives/stream_frame_counts.h"

#include "platform/capture/capture_stream.h"

#include <algorithm>

RecordingFrameCounts streamFrameCounts(const CaptureStream& stream, qint64 written, qint64 lostFrames,
                                       qint64 pausedFrames, double fps) {
  RecordingFrameCounts counts;
  counts.written = written;
  counts.skipped = stream.skippedTicks() + lostFrames;
  counts.requestedFps = fps;
  // Counted from the ticks rather than timed from the first tick to the stop: that span holds the
  // last tick's start but not its end, and times the rate it asks for one frame fewer than the
  // stream took and the movie holds.
  const qint64 ticks = stream.deliveredFrames() + stream.skippedTicks() - pausedFrames;
  if (fps > 0) counts.seconds = double(std::max<qint64>(ticks, 0)) / fps;
  return counts;
}
