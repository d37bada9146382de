#include "web/recording/web_recording_bookmark_store.h"

#include "platform/foundation/user_defaults.h"

WebRecordingBookmarkStore& WebRecordingBookmarkStore::shared() {
  static WebRecordingBookmarkStore store(UserDefaults::standard());
  return store;
}
