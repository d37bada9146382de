#include "history/playback/module/media_recent_capture_player.h"

#include <QUrl>

MediaRecentCapturePlayer::MediaRecentCapturePlayer(QObject* parent) : RecentCapturePlayer(parent) {
  m_player.setAudioOutput(&m_audioOutput);
  m_player.setVideoSink(&m_videoSink);
  connect(&m_player, &QMediaPlayer::playbackStateChanged, this,
          [this](QMediaPlayer::PlaybackState state) { emit playingChanged(state == QMediaPlayer::PlayingState); });
  connect(&m_player, &QMediaPlayer::durationChanged, this, &RecentCapturePlayer::durationChanged);
  connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
    if (status == QMediaPlayer::EndOfMedia) emit reachedEnd();
  });
}

void MediaRecentCapturePlayer::setSource(const QString& filePath) {
  m_player.setSource(QUrl::fromLocalFile(filePath));
}
