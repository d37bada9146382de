#pragma once

#include "recording/engine/core/recording_frame_counts.h"

#include <QtGlobal>
#include <optional>

#include "platform/media/movie_writer.h"

class CaptureStream;
class MCPauseTimeline;

// The end of a recording's picture when its last ticks brought no frame (skipped on a loaded
// machine, or not reached before the stream stopped): the last picture is held to the end, as a
// skipped tick within the recording lengthens the picture before it, by writing it again at the
// last tick before the end. The ticks lie `intervalNs` apart on the grid of the last picture's.
struct HeldEndTick {
  int64_t tickNs = 0;  // host time of the tick to write the last picture at
  // Ticks the stream itself counted (as skipped, or as a frame let go) up to and including that
  // one: 1 when it did count it (it is in the movie now, no longer skipped), else 0 and
  // `uncountedTicks` tells how many ticks the stream never reached up to it.
  qint64 countedTicks = 0;
  qint64 uncountedTicks = 0;
};
// None when the last picture's own tick already reaches `endNs` (where a pause in progress
// ended the recording, if one did; the stop otherwise), or that last tick lies in a pause.
// `streamLastTickNs`: the last tick the stream took or counted (0: none).
std::optional<HeldEndTick> heldEndTick(int64_t lastPictureNs, int64_t stopNs, int64_t intervalNs,
                                       int64_t streamLastTickNs, const MCPauseTimeline* timeline);

// What one stream's movie got against the ticks it recorded for. Every tick of the stream either
// brought a frame or is skipped; of the frames that came, `pausedFrames` came while the recording
// was paused (not the movie's ticks), `lostFrames` were let go before the writer took them (counted
// as skipped with the stream's own skipped ticks) and `written` are in the movie. The recorded time
// is that of the ticks, one frame's time each at `fps`, as their samples last in the movie.
// `held`: the tick the last picture was held to at the end, when it was.
RecordingFrameCounts streamFrameCounts(const CaptureStream& stream, qint64 written, qint64 lostFrames,
                                       qint64 pausedFrames, double fps, const std::optional<HeldEndTick>& held = {});

// The counts of a file whose writer failed while recording (a full disk) and kept only what came
// before: the frames in the kept movie, the ticks its time covers (one frame's time each at the
// counts' rate, those without a frame of their own skipped) and where it ends. Counts of a file
// kept whole come back as they are.
RecordingFrameCounts keptMovieFrameCounts(RecordingFrameCounts counts, const MovieWriter& writer);
// The counts of such a kept movie alone, at `fps`: the stop is where the movie ends.
RecordingFrameCounts keptPartFrameCounts(const MovieWriter::KeptPart& kept, double fps);
