#pragma once

#include "history_windows/recent_capture_rename_sheet.h"
#include "history/web_capture_history_store.h"

// Gives a saved web capture's file a new base name (the extension stays), through the
// web-capture history store; success closes the guide window `webCaptureRename`.
class WebCaptureHistoryRenameSheet : public RecentCaptureRenameSheet {
  Q_OBJECT
 public:
  WebCaptureHistoryRenameSheet(const WebCaptureHistoryStore::Entry& entry, WebCaptureHistoryStore& historyStore,
                               QWidget* parent = nullptr);
};
