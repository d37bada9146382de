#include "web/capture/views/web_capture_history_rename_sheet.h"

#include "guide_windows/model/guide_window_id.h"
#include "web/capture/views/web_capture_history_sheet_subject.h"

WebCaptureHistoryRenameSheet::WebCaptureHistoryRenameSheet(const WebCaptureHistoryStore::Entry& entry,
                                                           WebCaptureHistoryStore& historyStore, QWidget* parent)
    : RecentCaptureRenameSheet(
          WebCaptureHistorySheetSubject::make(entry, historyStore), GuideWindowID::webCaptureRename,
          QStringLiteral("Renames the file on disk. A rename or move made in another program is followed too, "
                         "whether Quillora is running or not, within the file's folder and the folders in it, and "
                         "into the web captures folder or your Pictures, Videos, Documents, Desktop or Downloads "
                         "folder. A file another program saved over and then renamed or moved, or one moved "
                         "anywhere else, leaves the list."),
          parent) {
  setObjectName(QStringLiteral("webCaptureHistoryRenameSheet"));
}
