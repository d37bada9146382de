#include "web/capture/views/web_capture_history_rename_sheet.h"

#include "guide_windows/model/guide_window_id.h"
#include "web/capture/views/web_capture_history_sheet_subject.h"

WebCaptureHistoryRenameSheet::WebCaptureHistoryRenameSheet(const WebCaptureHistoryStore::Entry& entry,
                                                           WebCaptureHistoryStore& historyStore, QWidget* parent)
    : RecentCaptureRenameSheet(
          WebCaptureHistorySheetSubject::make(entry, historyStore), GuideWindowID::webCaptureRename,
          QStringLiteral("Renames the file on disk. You can still rename in your file manager\u2014Quillora will update "
                         "the list automatically."),
          parent) {
  setObjectName(QStringLiteral("webCaptureHistoryRenameSheet"));
}
