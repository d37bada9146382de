#pragma once

#include "tools/conversion/views/recent_capture_recording_convert_sheet.h"

#include <functional>

class WebCaptureHistoryStore;

// Registers the contents of the web-capture library's guide windows: the preview, rename,
// convert and delete sheets of a saved web capture. Called once at start-up; `store` gives the
// library they work on (the installed one unless a test passes its own).
namespace WebCaptureHistorySheetContents {

void registerContents(std::function<WebCaptureHistoryStore*()> store = {},
                      RecentCaptureConvertSheetServices services = RecentCaptureConvertSheetServices::standard());

}  // namespace WebCaptureHistorySheetContents
