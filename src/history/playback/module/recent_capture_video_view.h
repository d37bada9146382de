#pragma once

#include <QPointer>
#include <QVideoWidget>

class MediaRecentCapturePlayer;

// Shows the frames of a player's own sink, so several views of one player (the inline and the
// full-screen player) show one playback. Clicks go on to the parent.
class RecentCaptureVideoView final : public QVideoWidget {
  Q_OBJECT
 public:
  explicit RecentCaptureVideoView(QWidget* parent = nullptr);
  // Follows another player; the same one again changes nothing, none keeps the last frame.
  void setPlayer(MediaRecentCapturePlayer* player);

 private:
  QPointer<MediaRecentCapturePlayer> m_player;
  QMetaObject::Connection m_frames;
};
