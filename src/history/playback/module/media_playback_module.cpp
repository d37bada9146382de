#include "history/playback/module/media_playback_module.h"

#include "history/playback/module/media_recent_capture_player.h"
#include "history/playback/module/recent_capture_video_view.h"

RecentCapturePlayer* MediaPlaybackModule::createPlayer(QObject* parent) { return new MediaRecentCapturePlayer(parent); }

QWidget* MediaPlaybackModule::createVideoView(QWidget* parent) { return new RecentCaptureVideoView(parent); }

void MediaPlaybackModule::showFrames(QWidget* view, RecentCapturePlayer* player) {
  // Both came from this module.
  if (auto* video = qobject_cast<RecentCaptureVideoView*>(view))
    video->setPlayer(qobject_cast<MediaRecentCapturePlayer*>(player));
}
