#pragma once

#include <QPointer>

#include "history/playback/recent_capture_playback_session.h"
#include <QVideoWidget>
#include <functional>

class RecentCapturePlaybackSession;

// Shows the frames of a session's player, the whole picture fitted keeping its aspect. The
// session's own sink feeds every view of it, so the inline and the full-screen player show one
// playback. A double-click runs the view's action; single clicks do nothing.
class RecentCapturePlayerLayerView : public QVideoWidget {
  Q_OBJECT
 public:
  explicit RecentCapturePlayerLayerView(RecentCapturePlaybackSession* session, QWidget* parent = nullptr);
  // Shows another session's frames; the same session again changes nothing.
  void setSession(RecentCapturePlaybackSession* session);
  RecentCapturePlaybackSession* session() const { return m_session; }
  void setOnDoubleClick(std::function<void()> action) { m_onDoubleClick = std::move(action); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QPointer<RecentCapturePlaybackSession> m_session;
  QMetaObject::Connection m_frames;
  std::function<void()> m_onDoubleClick;
};
