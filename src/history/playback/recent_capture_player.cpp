#include "history/playback/recent_capture_player.h"

#include "platform/foundation/module_location.h"

namespace recent_capture_player_detail {

// Plays nothing: what a session gets when the module cannot be loaded.
class SilentRecentCapturePlayer final : public RecentCapturePlayer {
 public:
  using RecentCapturePlayer::RecentCapturePlayer;
  void setSource(const QString&) override {}
  void play() override {}
  void pause() override {}
  void setPosition(qint64) override {}
  qint64 position() const override { return 0; }
  qint64 duration() const override { return 0; }
  void setMuted(bool muted) override { m_muted = muted; }
  bool isMuted() const override { return m_muted; }

 private:
  bool m_muted = false;
};

using Module = OnDemandModule<RecentCapturePlaybackModule>;

RecentCapturePlaybackModule* module() {
  return Module::get(QStringLiteral("quillora_playback"), QStringLiteral("Playback"), QStringLiteral("▶️"));
}

}  // namespace recent_capture_player_detail

using namespace recent_capture_player_detail;

RecentCapturePlayer* RecentCapturePlayback::createPlayer(QObject* parent) {
  if (RecentCapturePlaybackModule* playback = module()) return playback->createPlayer(parent);
  return new SilentRecentCapturePlayer(parent);
}

QWidget* RecentCapturePlayback::createVideoView(QWidget* parent) {
  RecentCapturePlaybackModule* playback = module();
  return playback ? playback->createVideoView(parent) : nullptr;
}

void RecentCapturePlayback::showFrames(QWidget* view, RecentCapturePlayer* player) {
  RecentCapturePlaybackModule* playback = module();
  if (playback && view) playback->showFrames(view, player);
}

bool RecentCapturePlayback::isLoaded() { return Module::isLoaded(); }

void RecentCapturePlayback::useBuiltIn(RecentCapturePlaybackModule* module) { Module::useBuiltIn(module); }
