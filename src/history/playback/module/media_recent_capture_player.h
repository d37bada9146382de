#pragma once

#include "history/playback/recent_capture_player.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QVideoSink>

// A recording played through Qt Multimedia; its frames go to its own sink, which every view of it
// follows.
class MediaRecentCapturePlayer final : public RecentCapturePlayer {
  Q_OBJECT
 public:
  explicit MediaRecentCapturePlayer(QObject* parent = nullptr);

  void setSource(const QString& filePath) override;
  void play() override { m_player.play(); }
  void pause() override { m_player.pause(); }
  void setPosition(qint64 milliseconds) override { m_player.setPosition(milliseconds); }
  qint64 position() const override { return m_player.position(); }
  qint64 duration() const override { return m_player.duration(); }
  void setMuted(bool muted) override { m_audioOutput.setMuted(muted); }
  bool isMuted() const override { return m_audioOutput.isMuted(); }

  QVideoSink* videoSink() { return &m_videoSink; }

 private:
  QMediaPlayer m_player;
  QAudioOutput m_audioOutput;
  QVideoSink m_videoSink;
};
