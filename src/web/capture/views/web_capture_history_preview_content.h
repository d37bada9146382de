#pragma once

#include "history_windows/recent_capture_preview_content.h"
#include "history/web_capture_history_store.h"

#include <optional>

// One saved web capture's image: loaded on a worker (a late result for another entry is
// dropped), shown zoomable or plain, or in the markup editor while editing; an edit is saved
// over the file (through a staging file renamed over it, so a failed write leaves the original
// as it was) or as a "-edited" copy entered in the web-capture history.
class WebCaptureHistoryPreviewContent : public RecentCapturePreviewContent {
  Q_OBJECT
 public:
  WebCaptureHistoryPreviewContent(const WebCaptureHistoryStore::Entry& entry, WebCaptureHistoryStore& historyStore,
                                  std::optional<double> maxPreviewHeight, bool allowsZoom, bool allowsEditing,
                                  QWidget* parent = nullptr);

  // The preview's options for a web capture: its texts, zoom and editing as asked.
  static Options webOptions(std::optional<double> maxPreviewHeight, bool allowsZoom, bool allowsEditing);
};
