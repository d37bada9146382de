#pragma once

#include "platform/media/media_time.h"

#include <QMutex>
#include <optional>
#include <utility>
#include <vector>

// The pause bookkeeping of one recording in host-clock time. Control code pauses and resumes;
// capture queues read the state for every buffer, so the three fields sit behind one lock.
class MCPauseTimeline {
 public:
  // With a tick rate every pause lasts whole ticks of it, its end rounded up from the resume: the
  // picture after it then lands on the ticks of the picture before it, and the sound, cut by the
  // same pause, stays with it. The ticks are those of the capture clock, a whole number of
  // nanoseconds each: where that falls a hair short of the rate's exact tick (30 fps), a pause
  // of exactly 2 s spans 60 of them and 20 ns, and may drop 61 frames. Counted in exact ticks it
  // would last 60 and leave a tick's hole after it.
  void reset(int ticksPerSecond = 0);
  bool pause(MediaTime now);   // false when a pause is already in progress
  // A pause pressed at `pressed` that begins later, at `start` (the end of the tick it came in,
  // whose picture is in the movie already): the sound between the two keeps its place beside
  // that picture but is silent, for the user asked for it not to be recorded.
  bool pause(MediaTime start, MediaTime pressed);
  bool resume(MediaTime now);  // false when none is

  bool isPaused() const;
  MediaTime totalPausedHost() const;
  // Both read under one lock: a reader on another queue sees the timeline before or after a
  // switch, never half of each.
  struct Snapshot {
    bool isPaused = false;
    MediaTime totalPausedHost = MediaTime::zero();
  };
  Snapshot snapshot() const;
  std::optional<MediaTime> pauseStartedHost() const;

  // For sources whose buffers arrive well after they were captured: whether host time `t` lies
  // in a pause (finished, or the one in progress), and the paused time of the pauses that ended
  // at or before `t`.
  bool isPausedAt(MediaTime t) const;
  MediaTime pausedHostBefore(MediaTime t) const;
  // Both of the above under one lock: none when `t` lies in a pause, else the paused time before it.
  std::optional<MediaTime> pausedHostBeforeUnpaused(MediaTime t) const;
  // The part of [start, end) that lies outside the pauses: from `start`, or from the end of the
  // pause it lies in, to `end`, or to the start of the first pause after that. None when no part
  // does.
  std::optional<std::pair<MediaTime, MediaTime>> unpausedSpan(MediaTime start, MediaTime end) const;
  // Host time [from, to) outside the pauses whose sound is silent: from each press to where its
  // pause began (or to the resume, when that came first).
  std::vector<std::pair<MediaTime, MediaTime>> silentSpans() const;

 private:
  mutable QMutex m_mutex;
  int64_t m_tickNs = 0;
  std::vector<std::pair<MediaTime, MediaTime>> m_finishedPauses;  // [start, end)
  bool m_isPaused = false;
  MediaTime m_totalPausedHost = MediaTime::zero();
  std::optional<MediaTime> m_pauseStartedHost;
  std::optional<MediaTime> m_pausePressedHost;  // of the pause in progress, when before its start
  std::vector<std::pair<MediaTime, MediaTime>> m_silentSpans;
};

// A pause the user asked for while the recording was still starting. The timeline opens paused
// at the recording's time zero, so nothing captured before the user's resume is in it, not even
// its first picture (which is also its thumbnail); a change of mind between time zero and the end
// of the start is applied to the timeline at once. Once the start is over the engine's own pause
// and resume take over, and hold() changes nothing. Any thread.
class MCStartPause {
 public:
  void hold(bool held);
  // The start's time zero for `timeline` (which must outlive this).
  void takeTimeZero(MCPauseTimeline& timeline, MediaTime t0);
  // One more timeline (one file's, which must outlive this) that keeps the same pause from here
  // on: it opens paused where the first did, and a change of mind before the end of the start
  // applies to both.
  void alsoHoldOn(MCPauseTimeline& timeline);
  // The start is over: true when the recording opens paused.
  bool settle();

 private:
  mutable QMutex m_mutex;
  bool m_held = false;
  bool m_settled = false;
  MCPauseTimeline* m_timeline = nullptr;
  std::vector<MCPauseTimeline*> m_others;
};

// One timing entry moved onto the recording's own clock: minus the anchor and the completed
// pauses, never below zero, at timescale 600 rounded half away from zero.
MediaTime mcRetimedTime(MediaTime time, MediaTime anchor, MediaTime paused);

// Where a recording stopped at host `stop` ends on its own clock (anchored at `anchor`): at the
// stop, or where the pause the stop came in began.
MediaTime mcMovieEndAtStop(MediaTime stop, const MCPauseTimeline& pauses, MediaTime anchor);
// A copy of `buffer` with every timing entry retimed (durations kept, an invalid decode time
// stays invalid); a buffer without timing entries comes back as it is.
template <class Buffer>
Buffer retimedSampleBuffer(const Buffer& buffer, MediaTime anchor, MediaTime paused) {
  const auto& entries = buffer.timingEntries();
  if (entries.empty()) return buffer;
  std::vector<SampleTiming> timings(entries.begin(), entries.end());
  for (auto& t : timings) {
    t.presentationTime = mcRetimedTime(t.presentationTime, anchor, paused);
    if (t.decodeTime.isValid()) t.decodeTime = mcRetimedTime(t.decodeTime, anchor, paused);
  }
  return buffer.withTimings(std::move(timings));
}
