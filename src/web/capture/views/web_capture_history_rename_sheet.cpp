#include "web/capture/views/web_capture_history_rename_sheet.h"

#include "guide_windows/model/guide_window_id.h"
#include "web/capture/views/web_capture_history_sheet_subject.h"

WebCaptureHistoryRenameSheet::WebCaptureHistoryRenameSheet(const WebCaptureHistoryStore::Entry& entry,
                                                           WebCaptureHistoryStore& historyStore, QWidget* parent)
    : RecentCaptureRenameSheet(
          WebCaptureHistorySheetSubject::make(entry, historyStore), GuideWindowID::webCaptureRename,
          QStringLiteral("Renames the file on disk. A rename in your file manager is followed too while the file "
                         "stays in its folder; moved elsewhere it may leave the list."),
          parent) {
  setObjectName(QStringLiteral("webCaptureHistoryRenameSheet"));
}
