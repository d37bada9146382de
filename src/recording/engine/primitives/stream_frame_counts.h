#pragma once

#include "recording/engine/core/recording_frame_counts.h"

#include <QtGlobal>

#include "platform/media/movie_writer.h"

class CaptureStream;

// What one stream's movie got against the ticks it recorded for. Every tick of the stream either
// brought a frame or is skipped; of the frames that came, `pausedFrames` came while the recording
// was paused (not the movie's ticks), `lostFrames` were let go before the writer took them (counted
// as skipped with the stream's own skipped ticks) and `written` are in the movie. The recorded time
// is that of the ticks, one frame's time each at `fps`, as their samples last in the movie.
RecordingFrameCounts streamFrameCounts(const CaptureStream& stream, qint64 written, qint64 lostFrames,
                                       qint64 pausedFrames, double fps);

// The counts of a file whose writer failed while recording (a full disk) and kept only what came
// before: the frames in the kept movie, the ticks its time covers (one frame's time each at the
// counts' rate, those without a frame of their own skipped) and where it ends. Counts of a file
// kept whole come back as they are.
RecordingFrameCounts keptMovieFrameCounts(RecordingFrameCounts counts, const MovieWriter& writer);
// The counts of such a kept movie alone, at `fps`: the stop is where the movie ends.
RecordingFrameCounts keptPartFrameCounts(const MovieWriter::KeptPart& kept, double fps);
