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

RecentCapturePlaybackModule*& builtIn() {
  static RecentCapturePlaybackModule* module = nullptr;
  return module;
}

bool& loaded() {
  static bool done = false;
  return done;
}

RecentCapturePlaybackModule* module() {
  static RecentCapturePlaybackModule* found = []() -> RecentCapturePlaybackModule* {
    loaded() = true;
    if (RecentCapturePlaybackModule* given = builtIn()) return given;
    QObject* instance =
        ModuleLocation::loadInstance(QStringLiteral("quillora_playback"), QStringLiteral("Playback"), QStringLiteral("▶️"));
    return qobject_cast<RecentCapturePlaybackModule*>(instance);
  }();
  return found;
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

bool RecentCapturePlayback::isLoaded() { return loaded(); }

void RecentCapturePlayback::useBuiltIn(RecentCapturePlaybackModule* module) { builtIn() = module; }
