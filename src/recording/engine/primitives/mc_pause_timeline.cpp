#include "recording/engine/primitives/mc_pause_timeline.h"

void MCPauseTimeline::reset(int ticksPerSecond) {
  QMutexLocker lock(&m_mutex);
  m_tickNs = ticksPerSecond > 0 ? 1'000'000'000 / ticksPerSecond : 0;
  m_isPaused = false;
  m_totalPausedHost = MediaTime::zero();
  m_pauseStartedHost.reset();
  m_pausePressedHost.reset();
  m_finishedPauses.clear();
  m_silentSpans.clear();
}

bool MCPauseTimeline::pause(MediaTime now) { return pause(now, now); }

bool MCPauseTimeline::pause(MediaTime start, MediaTime pressed) {
  QMutexLocker lock(&m_mutex);
  if (m_isPaused) return false;
  m_isPaused = true;
  m_pauseStartedHost = start;
  if (pressed.isValid() && pressed < start) m_pausePressedHost = pressed;
  return true;
}

bool MCPauseTimeline::resume(MediaTime now) {
  QMutexLocker lock(&m_mutex);
  if (!m_isPaused || !m_pauseStartedHost) return false;
  if (m_pausePressedHost) {
    const MediaTime to = std::min(now, *m_pauseStartedHost);
    if (*m_pausePressedHost < to) m_silentSpans.emplace_back(*m_pausePressedHost, to);
    m_pausePressedHost.reset();
  }
  MediaTime length = now - *m_pauseStartedHost;
  if (length.isValid() && length.value() > 0) {
    if (m_tickNs > 0) {
      const int64_t ns = length.convertScale(MediaTime::kHostTimescale).value();
      const int64_t ticks = (ns + m_tickNs - 1) / m_tickNs;
      length = MediaTime(ticks * m_tickNs, MediaTime::kHostTimescale);
    }
    m_totalPausedHost = m_totalPausedHost + length;
    m_finishedPauses.emplace_back(*m_pauseStartedHost, *m_pauseStartedHost + length);
  }
  m_pauseStartedHost.reset();
  m_isPaused = false;
  return true;
}

bool MCPauseTimeline::isPaused() const {
  QMutexLocker lock(&m_mutex);
  return m_isPaused;
}

MediaTime MCPauseTimeline::totalPausedHost() const {
  QMutexLocker lock(&m_mutex);
  return m_totalPausedHost;
}

MCPauseTimeline::Snapshot MCPauseTimeline::snapshot() const {
  QMutexLocker lock(&m_mutex);
  return Snapshot{m_isPaused, m_totalPausedHost};
}

std::optional<MediaTime> MCPauseTimeline::pauseStartedHost() const {
  QMutexLocker lock(&m_mutex);
  return m_pauseStartedHost;
}

bool MCPauseTimeline::isPausedAt(MediaTime t) const {
  QMutexLocker lock(&m_mutex);
  if (m_isPaused && m_pauseStartedHost && t >= *m_pauseStartedHost) return true;
  for (const auto& [start, end] : m_finishedPauses)
    if (t >= start && t < end) return true;
  return false;
}

MediaTime MCPauseTimeline::pausedHostBefore(MediaTime t) const {
  QMutexLocker lock(&m_mutex);
  MediaTime total = MediaTime::zero();
  for (const auto& [start, end] : m_finishedPauses)
    if (end <= t) total = total + (end - start);
  return total;
}

std::optional<MediaTime> MCPauseTimeline::pausedHostBeforeUnpaused(MediaTime t) const {
  QMutexLocker lock(&m_mutex);
  if (m_isPaused && m_pauseStartedHost && t >= *m_pauseStartedHost) return std::nullopt;
  MediaTime total = MediaTime::zero();
  for (const auto& [start, end] : m_finishedPauses) {
    if (t >= start && t < end) return std::nullopt;
    if (end <= t) total = total + (end - start);
  }
  return total;
}

std::optional<std::pair<MediaTime, MediaTime>> MCPauseTimeline::unpausedSpan(MediaTime start, MediaTime end) const {
  QMutexLocker lock(&m_mutex);
  MediaTime from = start;
  for (const auto& [pauseStart, pauseEnd] : m_finishedPauses)
    if (from >= pauseStart && from < pauseEnd) from = pauseEnd;
  if (m_isPaused && m_pauseStartedHost && from >= *m_pauseStartedHost) return std::nullopt;
  MediaTime to = end;
  for (const auto& [pauseStart, pauseEnd] : m_finishedPauses)
    if (pauseStart > from && pauseStart < to) to = pauseStart;
  if (m_isPaused && m_pauseStartedHost && *m_pauseStartedHost > from && *m_pauseStartedHost < to) to = *m_pauseStartedHost;
  if (from >= to) return std::nullopt;
  return std::make_pair(from, to);
}

std::vector<std::pair<MediaTime, MediaTime>> MCPauseTimeline::silentSpans() const {
  QMutexLocker lock(&m_mutex);
  std::vector<std::pair<MediaTime, MediaTime>> spans = m_silentSpans;
  if (m_isPaused && m_pausePressedHost && m_pauseStartedHost) spans.emplace_back(*m_pausePressedHost, *m_pauseStartedHost);
  return spans;
}

MediaTime mcRetimedTime(MediaTime time, MediaTime anchor, MediaTime paused) {
  MediaTime t = time - anchor;
  if (paused.isValid() && paused.value() > 0) t = t - paused;
  if (t.isValid() && t.value() < 0) t = MediaTime(0, t.timescale());
  return t.convertScale(600);
}

MediaTime mcMovieEndAtStop(MediaTime stop, const MCPauseTimeline& pauses, MediaTime anchor) {
  if (const std::optional<MediaTime> pauseStart = pauses.pauseStartedHost(); pauseStart && *pauseStart < stop)
    stop = *pauseStart;
  return mcRetimedTime(stop, anchor, pauses.pausedHostBefore(stop));
}

void MCStartPause::hold(bool held) {
  QMutexLocker lock(&m_mutex);
  if (m_settled || m_held == held) return;
  m_held = held;
  if (!m_timeline) return;
  const MediaTime now = MediaTime::hostNow();
  for (MCPauseTimeline* timeline : m_others) {
    if (held) timeline->pause(now);
    else timeline->resume(now);
  }
  if (held) m_timeline->pause(now);
  else m_timeline->resume(now);
}

void MCStartPause::alsoHoldOn(MCPauseTimeline& timeline) {
  QMutexLocker lock(&m_mutex);
  if (m_settled || !m_timeline) return;
  m_others.push_back(&timeline);
  if (const std::optional<MediaTime> since = m_timeline->pauseStartedHost()) timeline.pause(*since);
}

void MCStartPause::takeTimeZero(MCPauseTimeline& timeline, MediaTime t0) {
  QMutexLocker lock(&m_mutex);
  m_timeline = &timeline;
  m_others.clear();
  if (m_held) timeline.pause(t0);
}

bool MCStartPause::settle() {
  QMutexLocker lock(&m_mutex);
  m_settled = true;
  return m_timeline ? m_timeline->isPaused() : false;
}
