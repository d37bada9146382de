#pragma once

#include "tools/conversion/views/recent_capture_screenshot_convert_sheet.h"
#include "history/web_capture_history_store.h"

// Converts a saved web capture into another image format in "Quillora Converted" under the save
// location; the new file is not entered in the web-capture history. Success closes the guide
// window `webCaptureConvert` and reveals the file; a failure stays with its text.
class WebCaptureHistoryConvertSheet : public RecentCaptureScreenshotConvertSheet {
  Q_OBJECT
 public:
  WebCaptureHistoryConvertSheet(const WebCaptureHistoryStore::Entry& entry, WebCaptureHistoryStore& historyStore,
                                RecentCaptureConvertSheetServices services = RecentCaptureConvertSheetServices::standard(),
                                QWidget* parent = nullptr);
};
