#pragma once

#include "history/playback/recent_capture_player.h"

// Players and views over Qt Multimedia: what the playback module hands out, and what programs that
// link it hand over to RecentCapturePlayback::useBuiltIn.
class MediaPlaybackModule : public RecentCapturePlaybackModule {
 public:
  RecentCapturePlayer* createPlayer(QObject* parent) override;
  QWidget* createVideoView(QWidget* parent) override;
  void showFrames(QWidget* view, RecentCapturePlayer* player) override;
};
