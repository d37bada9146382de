#include "recording/engine/primitives/stream_frame_counts.h"

#include "platform/capture/capture_stream.h"
#include "platform/media/movie_writer.h"
#include "recording/engine/primitives/mc_pause_timeline.h"

#include <algorithm>
#include <cmath>

std::optional<HeldEndTick> heldEndTick(int64_t lastPictureNs, int64_t stopNs, int64_t intervalNs,
                                       int64_t streamLastTickNs, const MCPauseTimeline* timeline) {
  if (intervalNs <= 0 || stopNs <= 0) return std::nullopt;
  int64_t endNs = stopNs;
  if (timeline) {
    if (const std::optional<MediaTime> pausedAt = timeline->pauseStartedHost())
      endNs = std::min(endNs, pausedAt->convertScale(MediaTime::kHostTimescale).value());
  }
  if (endNs - lastPictureNs <= intervalNs) return std::nullopt;
  HeldEndTick held;
  held.tickNs = lastPictureNs + (endNs - lastPictureNs - 1) / intervalNs * intervalNs;
  if (timeline && !timeline->pausedHostBeforeUnpaused(MediaTime(held.tickNs, MediaTime::kHostTimescale)))
    return std::nullopt;
  if (streamLastTickNs >= held.tickNs) {
    held.countedTicks = 1;
  } else {
    const int64_t from = std::max(streamLastTickNs, lastPictureNs);
    held.uncountedTicks = (held.tickNs - from + intervalNs / 2) / intervalNs;
  }
  return held;
}

RecordingFrameCounts streamFrameCounts(const CaptureStream& stream, qint64 written, qint64 lostFrames,
                                       qint64 pausedFrames, double fps, const std::optional<HeldEndTick>& held) {
  RecordingFrameCounts counts;
  counts.written = written;
  counts.skipped = stream.skippedTicks() + lostFrames;
  // The held tick is in the movie now, a picture of its own; the ticks before it that the stream
  // never reached lengthen the picture before them, as skipped ticks do.
  qint64 heldTicks = 0;
  if (held) {
    counts.skipped += std::max<qint64>(held->uncountedTicks - 1, 0) - held->countedTicks;
    heldTicks = held->uncountedTicks;
  }
  counts.requestedFps = fps;
  // Counted from the ticks rather than timed from the first tick to the stop: that span holds the
  // last tick's start but not its end, and times the rate it asks for one frame fewer than the
  // stream took and the movie holds.
  const qint64 ticks = stream.deliveredFrames() + stream.skippedTicks() - pausedFrames + heldTicks;
  if (fps > 0) counts.seconds = double(std::max<qint64>(ticks, 0)) / fps;
  return counts;
}

RecordingFrameCounts keptPartFrameCounts(const MovieWriter::KeptPart& kept, double fps) {
  RecordingFrameCounts counts;
  counts.requestedFps = fps;
  if (fps <= 0) return counts;
  // The ticks run from the first picture's, not from the movie's zero: in a movie left fragmented
  // that picture also covers the sound's priming, which is no tick of the recording.
  const qint64 ticks = std::max<qint64>(std::llround((kept.seconds - kept.lead) * fps), kept.pictures);
  counts.written = kept.pictures;
  counts.skipped = ticks - kept.pictures;
  counts.seconds = double(ticks) / fps;
  counts.stoppedEarlyAt = kept.seconds;
  return counts;
}

RecordingFrameCounts keptMovieFrameCounts(RecordingFrameCounts counts, const MovieWriter& writer) {
  const std::optional<MovieWriter::KeptPart> kept = writer.keptPart();
  if (!kept || counts.requestedFps <= 0) return counts;
  // The frames handed to the writer after the last one it kept, and the ticks they stood for, are
  // not in the movie: what it has is counted from the movie itself.
  const RecordingFrameCounts fromMovie = keptPartFrameCounts(*kept, counts.requestedFps);
  if (kept->pictures >= counts.written && fromMovie.written + fromMovie.skipped >= counts.written + counts.skipped)
    return counts;
  return fromMovie;
}
