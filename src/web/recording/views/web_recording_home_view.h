#pragma once

#include "web/capture/views/web_capture_home_view.h"

class WebRecordingBookmarkStore;
class WebRecordingViewModel;

// The recording browser's start page: the capture browser's scenic page with the recording
// bookmarks; a row opens its address in the window's active tab.
class WebRecordingHomeView final : public WebCaptureHomeView {
  Q_OBJECT
 public:
  WebRecordingHomeView(const WebCaptureBrowserTheme& theme, WebRecordingViewModel& viewModel,
                       WebRecordingBookmarkStore& bookmarks, QWidget* parent = nullptr);
};
