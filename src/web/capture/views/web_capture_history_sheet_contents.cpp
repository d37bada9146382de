#include "web/capture/views/web_capture_history_sheet_contents.h"

#include "guide_windows/guide_window_session.h"
#include "guide_windows/views/guide_window_controller.h"
#include "web/capture/views/web_capture_history_convert_sheet.h"
#include "web/capture/views/web_capture_history_delete_sheet.h"
#include "web/capture/views/web_capture_history_preview_sheet.h"
#include "web/capture/views/web_capture_history_rename_sheet.h"
#include "history/web_capture_history_store.h"

namespace WebCaptureHistorySheetContents {

void registerContents(std::function<WebCaptureHistoryStore*()> store, RecentCaptureConvertSheetServices services) {
  if (!store) store = [] { return WebCaptureHistoryStore::installed(); };
  // The payload's entry and the library, or nothing to show.
  const auto target = [store](GuideWindowSession& session) -> std::pair<const WebCaptureHistoryStore::Entry*, WebCaptureHistoryStore*> {
    const WebCaptureHistoryStore::Entry* entry = session.payload() ? session.payload()->webEntry() : nullptr;
    WebCaptureHistoryStore* history = entry ? store() : nullptr;
    return {history ? entry : nullptr, history};
  };
  GuideWindowController::registerContentFactory(
      GuideWindowID::webCapturePreview, [target](GuideWindowID, GuideWindowSession& session) -> QWidget* {
        const auto [entry, history] = target(session);
        return entry ? new WebCaptureHistoryPreviewSheet(*entry, *history, &session) : nullptr;
      });
  GuideWindowController::registerContentFactory(
      GuideWindowID::webCaptureRename, [target](GuideWindowID, GuideWindowSession& session) -> QWidget* {
        const auto [entry, history] = target(session);
        return entry ? new WebCaptureHistoryRenameSheet(*entry, *history) : nullptr;
      });
  GuideWindowController::registerContentFactory(
      GuideWindowID::webCaptureConvert, [target, services](GuideWindowID, GuideWindowSession& session) -> QWidget* {
        const auto [entry, history] = target(session);
        return entry ? new WebCaptureHistoryConvertSheet(*entry, *history, services) : nullptr;
      });
  GuideWindowController::registerContentFactory(
      GuideWindowID::webCaptureDelete, [target](GuideWindowID, GuideWindowSession& session) -> QWidget* {
        const auto [entry, history] = target(session);
        return entry ? new WebCaptureHistoryDeleteSheet(*entry, *history) : nullptr;
      });
}

}  // namespace WebCaptureHistorySheetContents
