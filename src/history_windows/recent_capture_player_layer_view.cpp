#include "history_windows/recent_capture_player_layer_view.h"

#include "history/playback/recent_capture_playback_session.h"

#include <QMouseEvent>
#include <QVBoxLayout>

RecentCapturePlayerLayerView::RecentCapturePlayerLayerView(RecentCapturePlaybackSession* session, QWidget* parent)
    : QWidget(parent) {
  // Black behind the picture, and in its place when the player cannot be loaded.
  setAutoFillBackground(true);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_video = RecentCapturePlayback::createVideoView(this);
  if (m_video) layout->addWidget(m_video);
  setSession(session);
}

void RecentCapturePlayerLayerView::setSession(RecentCapturePlaybackSession* session) {
  if (session == m_session) return;
  m_session = session;
  RecentCapturePlayback::showFrames(m_video, session ? &session->player() : nullptr);
}

void RecentCapturePlayerLayerView::mousePressEvent(QMouseEvent* event) { event->accept(); }

void RecentCapturePlayerLayerView::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  if (m_onDoubleClick) m_onDoubleClick();
}
