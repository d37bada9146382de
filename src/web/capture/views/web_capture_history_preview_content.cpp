#include "web/capture/views/web_capture_history_preview_content.h"

#include "web/capture/views/web_capture_history_sheet_subject.h"

WebCaptureHistoryPreviewContent::WebCaptureHistoryPreviewContent(const WebCaptureHistoryStore::Entry& entry,
                                                                 WebCaptureHistoryStore& historyStore,
                                                                 std::optional<double> maxPreviewHeight,
                                                                 bool allowsZoom, bool allowsEditing, QWidget* parent)
    : RecentCapturePreviewContent(WebCaptureHistorySheetSubject::make(entry, historyStore),
                                  webOptions(maxPreviewHeight, allowsZoom, allowsEditing), parent) {
  setObjectName(QStringLiteral("webCaptureHistoryPreviewContent"));
}

RecentCapturePreviewContent::Options WebCaptureHistoryPreviewContent::webOptions(std::optional<double> maxPreviewHeight,
                                                                                 bool allowsZoom, bool allowsEditing) {
  Options options;
  options.maxPreviewHeight = maxPreviewHeight;
  options.isCompactPlayback = false;
  options.allowsScreenshotZoom = allowsZoom;
  options.allowsScreenshotEditing = allowsEditing;
  options.loadFailureText = QStringLiteral("Could not load this PNG.");
  options.editFailureText = QStringLiteral("Could not save the edited web capture.");
  return options;
}
