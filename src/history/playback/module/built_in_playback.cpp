// Programs that play recordings without the application's executable (tests, tools) link the
// player in: the playback module is found beside the application's executable, not beside theirs.
#include "history/playback/module/media_playback_module.h"

namespace built_in_playback_detail {

struct UseBuiltInPlayback {
  UseBuiltInPlayback() {
    static MediaPlaybackModule playback;
    RecentCapturePlayback::useBuiltIn(&playback);
  }
};
const UseBuiltInPlayback useBuiltInPlayback;

}  // namespace built_in_playback_detail
