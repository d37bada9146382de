#include "history_windows/capture_history_sheet_contents.h"

#include "guide_windows/guide_window_session.h"
#include "guide_windows/views/guide_window_controller.h"
#include "history/log_manager.h"
#include "history_windows/recent_capture_delete_sheet.h"
#include "history_windows/recent_capture_preview_sheet.h"
#include "history_windows/recent_capture_rename_sheet.h"

namespace CaptureHistorySheetContents {

void registerContents(std::function<LogManager&()> store) {
  if (!store) store = [] () -> LogManager& { return LogManager::shared(); };
  GuideWindowController::registerContentFactory(
      GuideWindowID::capturePreview, [store](GuideWindowID, GuideWindowSession& session) -> QWidget* {
        const LogManager::LogEvent* event = session.payload() ? session.payload()->logEvent() : nullptr;
        return event ? new RecentCapturePreviewSheet(*event, store(), &session) : nullptr;
      });
  GuideWindowController::registerContentFactory(
      GuideWindowID::captureRename, [store](GuideWindowID, GuideWindowSession& session) -> QWidget* {
        const LogManager::LogEvent* event = session.payload() ? session.payload()->logEvent() : nullptr;
        return event ? new RecentCaptureRenameSheet(*event, store()) : nullptr;
      });
  GuideWindowController::registerContentFactory(
      GuideWindowID::captureDelete, [store](GuideWindowID, GuideWindowSession& session) -> QWidget* {
        const LogManager::LogEvent* event = session.payload() ? session.payload()->logEvent() : nullptr;
        return event ? new RecentCaptureDeleteSheet(*event, store()) : nullptr;
      });
}

}  // namespace CaptureHistorySheetContents
