#pragma once

#include "platform/media/media_time.h"

#include <cstddef>
#include <optional>

// How far a real-time movie's file may fall behind the pictures handed to it, in the movie's own
// time: the pictures not yet in the file (those waiting for the encoder and those the encoder
// holds) span at most this much, and the open fragment (MovieWriter's) at most as much again, so
// that whatever the machine's load, a picture is on disk within a second of being captured and a
// crash loses no more. An encoder slower than the screen then costs pictures, let go (and counted)
// as soon as they fall out of the span, never time: the file stays with what is on screen.
constexpr int64_t kMovieMaxLagPts = 300;  // in 1/600 s: half a second
inline MediaTime movieMaxLag() { return MediaTime(kMovieMaxLagPts, 600); }

// How many of the waiting pictures (oldest first, each with its `time`) are let go: those timed
// more than `bound` before `newest` (the newest picture handed over that differs from the one
// before it: a still screen's repeats are cheap and push nothing out), and all but the last one
// while the encoder's own oldest picture, `heldSince`, already lies that far back (the encoder
// alone lags by then: only what is on screen now is worth its time). The last waiting picture is
// never let go: it is what the screen shows.
template <class Waiting>
size_t picturesPastLagBound(const Waiting& waiting, MediaTime newest, MediaTime bound,
                            std::optional<MediaTime> heldSince) {
  if (waiting.size() < 2 || !newest.isValid() || !bound.isValid()) return 0;
  const MediaTime limit = newest - bound;
  if (heldSince && heldSince->isValid() && *heldSince < limit) return waiting.size() - 1;
  size_t stale = 0;
  while (stale + 1 < waiting.size() && waiting[stale].time < limit) ++stale;
  return stale;
}
