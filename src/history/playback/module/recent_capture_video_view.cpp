#include "history/playback/module/recent_capture_video_view.h"

#include "history/playback/module/media_recent_capture_player.h"

#include <QVideoFrame>
#include <QVideoSink>

RecentCaptureVideoView::RecentCaptureVideoView(QWidget* parent) : QVideoWidget(parent) {
  setAspectRatioMode(Qt::KeepAspectRatio);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void RecentCaptureVideoView::setPlayer(MediaRecentCapturePlayer* player) {
  if (player == m_player) return;
  disconnect(m_frames);
  m_player = player;
  if (!player) return;
  QVideoSink* own = videoSink();
  m_frames = connect(player->videoSink(), &QVideoSink::videoFrameChanged, own,
                     [own](const QVideoFrame& frame) { own->setVideoFrame(frame); });
  // The frame shown now, so a view opened on a paused player is not blank.
  own->setVideoFrame(player->videoSink()->videoFrame());
}
