#include "history_windows/recent_capture_player_layer_view.h"

#include "history/playback/recent_capture_playback_session.h"

#include <QMouseEvent>
#include <QVideoFrame>
#include <QVideoSink>

RecentCapturePlayerLayerView::RecentCapturePlayerLayerView(RecentCapturePlaybackSession* session, QWidget* parent)
    : QVideoWidget(parent) {
  setAspectRatioMode(Qt::KeepAspectRatio);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setSession(session);
}

void RecentCapturePlayerLayerView::setSession(RecentCapturePlaybackSession* session) {
  if (session == m_session) return;
  disconnect(m_frames);
  m_session = session;
  if (!session) return;
  QVideoSink* own = videoSink();
  m_frames = connect(session->videoSink(), &QVideoSink::videoFrameChanged, own,
                     [own](const QVideoFrame& frame) { own->setVideoFrame(frame); });
  // The frame shown now, so a view opened on a paused session is not blank.
  own->setVideoFrame(session->videoSink()->videoFrame());
}

void RecentCapturePlayerLayerView::mousePressEvent(QMouseEvent* event) { event->accept(); }

void RecentCapturePlayerLayerView::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  if (m_onDoubleClick) m_onDoubleClick();
}
