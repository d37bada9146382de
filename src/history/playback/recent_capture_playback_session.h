#pragma once

#include "history/playback/recent_capture_player.h"

#include <QObject>
#include <QString>
#include <QTimer>

// Plays one recorded movie or audio file for the recent-captures previews and publishes what
// their views draw. Every view of the same capture observes one session, so playing, pausing or
// seeking in one shows in the others. A file that cannot be played raises nothing: its duration
// simply stays 0. Main thread.
//
// A holder creates the session, hands it to its views, and when done calls pause(), then
// tearDown(), and drops it.
class RecentCapturePlaybackSession : public QObject {
  Q_OBJECT
 public:
  explicit RecentCapturePlaybackSession(const QString& filePath, QObject* parent = nullptr);
  ~RecentCapturePlaybackSession() override;

  // The player views show its frames (RecentCapturePlayback::showFrames).
  RecentCapturePlayer& player() { return *m_player; }

  bool isPlaying() const { return m_isPlaying; }
  double currentTime() const { return m_currentTime; }
  double duration() const { return m_duration; }
  bool isMuted() const { return m_isMuted; }
  bool isScrubbing() const { return m_isScrubbing; }

  // Rewinds first when at the end (within 0.05 s of a known duration).
  void play();
  void pause();
  // Clamped to 0 … duration (0 while the duration is unknown); published at once.
  void seek(double seconds);
  void toggleMute();
  // The slider owns currentTime while scrubbing: ticks leave it alone.
  void beginScrubbing();
  // Seeks, ends the scrub, and plays on when the session was playing as the scrub began.
  void endScrubbing(double seconds);
  // The slider's value while scrubbing.
  void setScrubTime(double seconds);
  // Stops every update; commands still reach the player.
  void tearDown();

  // The tick of a playing session (every 0.25 s); tests call it to run one at once.
  void tick();

 signals:
  void isPlayingChanged(bool playing);
  void currentTimeChanged(double seconds);
  void durationChanged(double seconds);
  void isMutedChanged(bool muted);
  void isScrubbingChanged(bool scrubbing);

 private:
  void setIsPlaying(bool playing);
  void setCurrentTime(double seconds);
  void publishDuration(qint64 milliseconds);
  double playerSeconds() const;
  void onPlayingChanged(bool playing);
  void onReachedEnd();

  RecentCapturePlayer* m_player;
  QTimer m_ticks;
  bool m_isPlaying = false;
  double m_currentTime = 0;
  double m_duration = 0;
  bool m_isMuted = false;
  bool m_isScrubbing = false;
  bool m_resumeAfterScrub = false;
  bool m_tornDown = false;
  QList<QMetaObject::Connection> m_observers;
};

// Elapsed and total time: "04:07" below an hour, "1:02:03" from an hour on, "00:00" for a value
// that is not finite or is negative.
QString formatPlaybackTime(double seconds);
