#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class RecentCapturePlaybackSession;

// Shows the frames of a session's player, the whole picture fitted keeping its aspect. The
// session's own frames feed every view of it, so the inline and the full-screen player show one
// playback. A double-click runs the view's action; single clicks do nothing. The picture itself is
// a view from the playback module, made when the first player view opens.
class RecentCapturePlayerLayerView : public QWidget {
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
  // Null when the playback module cannot be loaded: the view stays black.
  QWidget* m_video = nullptr;
  std::function<void()> m_onDoubleClick;
};
