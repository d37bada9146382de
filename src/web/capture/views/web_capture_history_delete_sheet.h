#pragma once

#include "history_windows/recent_capture_delete_sheet.h"
#include "history/web_capture_history_store.h"

// Moves a saved web capture's file to the Trash after showing it (details and a zoomable
// preview), through the web-capture history store; success closes the guide window
// `webCaptureDelete`.
class WebCaptureHistoryDeleteSheet : public RecentCaptureDeleteSheet {
  Q_OBJECT
 public:
  WebCaptureHistoryDeleteSheet(const WebCaptureHistoryStore::Entry& entry, WebCaptureHistoryStore& historyStore,
                               QWidget* parent = nullptr);
};
