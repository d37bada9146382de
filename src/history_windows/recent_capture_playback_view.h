#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include "history/playback/recent_capture_playback_session.h"
class RecentCapturePlayerLayerView;
class RecentCapturePlaybackControls;

// The inline player of a recording preview: the video above the control row. A double-click on
// the video, or the full-screen button, opens the full-screen player on the same session; when
// the inline player goes off screen while that window is open, the window closes and pauses.
class RecentCapturePlaybackView : public QWidget {
  Q_OBJECT
 public:
  RecentCapturePlaybackView(RecentCapturePlaybackSession* session, const QColor& accentColor, bool isCompact,
                            QWidget* parent = nullptr);
  RecentCapturePlayerLayerView* playerView() const { return m_player; }
  RecentCapturePlaybackControls* controls() const { return m_controls; }
  void presentFullscreen();

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  QPointer<RecentCapturePlaybackSession> m_session;
  QColor m_accent;
  RecentCapturePlayerLayerView* m_player;
  RecentCapturePlaybackControls* m_controls;
};
