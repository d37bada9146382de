// The playback module: Qt Multimedia and the players over it, loaded by RecentCapturePlayback on
// first use. What it needs of the application below the player it takes from the executable that
// loads it.
#include "history/playback/module/media_playback_module.h"

#include <QObject>

class PlaybackModulePlugin final : public QObject, public MediaPlaybackModule {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID RecentCapturePlaybackModule_iid)
  Q_INTERFACES(RecentCapturePlaybackModule)
};

#include "playback_module_plugin.moc"
