#include "history/playback/recent_capture_playback_session.h"

#include <cmath>

namespace {
constexpr int kTickIntervalMs = 250;
constexpr double kRewindMargin = 0.05;
}  // namespace

RecentCapturePlaybackSession::RecentCapturePlaybackSession(const QString& filePath, QObject* parent)
    : QObject(parent), m_player(RecentCapturePlayback::createPlayer(this)) {
  m_ticks.setInterval(kTickIntervalMs);
  m_observers << connect(&m_ticks, &QTimer::timeout, this, &RecentCapturePlaybackSession::tick);
  m_observers << connect(m_player, &RecentCapturePlayer::reachedEnd, this, &RecentCapturePlaybackSession::onReachedEnd);
  m_observers << connect(m_player, &RecentCapturePlayer::durationChanged, this,
                         &RecentCapturePlaybackSession::publishDuration);
  m_observers << connect(m_player, &RecentCapturePlayer::playingChanged, this,
                         &RecentCapturePlaybackSession::onPlayingChanged);
  m_player->setSource(filePath);
  publishDuration(m_player->duration());
}

RecentCapturePlaybackSession::~RecentCapturePlaybackSession() { tearDown(); }

void RecentCapturePlaybackSession::play() {
  if (m_duration > 0 && m_currentTime >= m_duration - kRewindMargin) seek(0);
  m_player->play();
  setIsPlaying(true);
}

void RecentCapturePlaybackSession::pause() {
  m_player->pause();
  setIsPlaying(false);
  setCurrentTime(playerSeconds());
}

void RecentCapturePlaybackSession::seek(double seconds) {
  const double upper = m_duration > 0 ? m_duration : 0;
  const double target = std::isfinite(seconds) ? std::clamp(seconds, 0.0, upper) : 0.0;
  m_player->setPosition(qint64(std::llround(target * 1000)));
  setCurrentTime(target);
}

void RecentCapturePlaybackSession::toggleMute() {
  m_isMuted = !m_isMuted;
  m_player->setMuted(m_isMuted);
  emit isMutedChanged(m_isMuted);
}

void RecentCapturePlaybackSession::beginScrubbing() {
  m_resumeAfterScrub = m_isPlaying;
  m_isScrubbing = true;
  emit isScrubbingChanged(true);
  if (m_isPlaying) m_player->pause();
}

void RecentCapturePlaybackSession::endScrubbing(double seconds) {
  seek(seconds);
  m_isScrubbing = false;
  emit isScrubbingChanged(false);
  // The pause that began the scrub has already published "not playing"; what the user had
  // before the drag decides whether playback goes on.
  const bool resume = m_isPlaying || m_resumeAfterScrub;
  m_resumeAfterScrub = false;
  if (resume) {
    m_player->play();
    setIsPlaying(true);
  }
}

void RecentCapturePlaybackSession::setScrubTime(double seconds) {
  setCurrentTime(std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0);
}

void RecentCapturePlaybackSession::tearDown() {
  if (m_tornDown) return;
  m_tornDown = true;
  m_ticks.stop();
  for (const auto& connection : std::as_const(m_observers)) disconnect(connection);
  m_observers.clear();
}

void RecentCapturePlaybackSession::tick() {
  if (m_isScrubbing || m_tornDown) return;
  setCurrentTime(playerSeconds());
  publishDuration(m_player->duration());
}

void RecentCapturePlaybackSession::setIsPlaying(bool playing) {
  if (m_isPlaying == playing) return;
  m_isPlaying = playing;
  emit isPlayingChanged(playing);
}

void RecentCapturePlaybackSession::setCurrentTime(double seconds) {
  if (m_currentTime == seconds) return;
  m_currentTime = seconds;
  emit currentTimeChanged(seconds);
}

void RecentCapturePlaybackSession::publishDuration(qint64 milliseconds) {
  // An unknown duration never replaces a known one.
  if (milliseconds <= 0) return;
  const double seconds = double(milliseconds) / 1000.0;
  if (seconds == m_duration) return;
  m_duration = seconds;
  emit durationChanged(seconds);
}

double RecentCapturePlaybackSession::playerSeconds() const {
  const double seconds = double(m_player->position()) / 1000.0;
  return std::isfinite(seconds) && seconds >= 0 ? seconds : 0.0;
}

void RecentCapturePlaybackSession::onPlayingChanged(bool playing) {
  if (playing) m_ticks.start();
  else m_ticks.stop();
  setIsPlaying(playing);
}

void RecentCapturePlaybackSession::onReachedEnd() {
  // The player stops itself at the end: no loop, no rewind until the next play().
  setIsPlaying(false);
  const double position = playerSeconds();
  setCurrentTime(position > 0 ? position : m_duration);
}

QString formatPlaybackTime(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) return QStringLiteral("00:00");
  const qint64 s = qint64(std::floor(seconds));
  if (s < 3600)
    return QStringLiteral("%1:%2").arg((s % 3600) / 60, 2, 10, QChar('0')).arg(s % 60, 2, 10, QChar('0'));
  return QStringLiteral("%1:%2:%3")
      .arg(s / 3600)
      .arg((s % 3600) / 60, 2, 10, QChar('0'))
      .arg(s % 60, 2, 10, QChar('0'));
}
