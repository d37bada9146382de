#pragma once

#include "web/capture/web_capture_bookmark_store.h"

// The recording browser's own bookmarks: the capture browser's records and rules (loaded once,
// element by element, damaged data kept aside; every change saved whole) under a key of its own,
// so the two lists never mix. Main thread only.
class WebRecordingBookmarkStore : public WebCaptureBookmarkStore {
  Q_OBJECT
 public:
  static inline const QString kDefaultsKey = QStringLiteral("Quillora.WebRecording.Bookmarks.v1");

  explicit WebRecordingBookmarkStore(UserDefaults& defaults, QObject* parent = nullptr)
      : WebCaptureBookmarkStore(defaults, kDefaultsKey, parent) {}

  // The one store of every recording-browser window, made on first use.
  static WebRecordingBookmarkStore& shared();
};
