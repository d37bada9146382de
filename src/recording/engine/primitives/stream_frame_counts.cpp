#include "recording/engine/primitives/stream_frame_counts.h"

#include "platform/capture/capture_stream.h"
#include "platform/media/movie_writer.h"

#include <algorithm>
#include <cmath>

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
