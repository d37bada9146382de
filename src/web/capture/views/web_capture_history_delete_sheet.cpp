#include "web/capture/views/web_capture_history_delete_sheet.h"

#include "guide_windows/model/guide_window_id.h"
#include "web/capture/views/web_capture_history_preview_content.h"
#include "web/capture/views/web_capture_history_sheet_subject.h"

namespace {

RecentCaptureDeleteSheet::Wording webCaptureDeleteWording() {
  RecentCaptureDeleteSheet::Wording wording;
  wording.windowID = GuideWindowID::webCaptureDelete;
  wording.about = QStringLiteral(
      "This moves the file to the Trash. You can restore it from your file manager at any time. Quillora hides "
      "trashed items from Recent web captures until the file is back in a normal folder.");
  wording.showsKind = false;
  wording.preview = WebCaptureHistoryPreviewContent::webOptions(200.0, true, false);
  return wording;
}

}  // namespace

WebCaptureHistoryDeleteSheet::WebCaptureHistoryDeleteSheet(const WebCaptureHistoryStore::Entry& entry,
                                                           WebCaptureHistoryStore& historyStore, QWidget* parent)
    : RecentCaptureDeleteSheet(WebCaptureHistorySheetSubject::make(entry, historyStore), webCaptureDeleteWording(),
                               parent) {
  setObjectName(QStringLiteral("webCaptureHistoryDeleteSheet"));
}
