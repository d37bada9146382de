#include "tools/conversion/views/recent_capture_convert_sheet_contents.h"

#include "guide_windows/guide_window_session.h"
#include "guide_windows/views/guide_window_controller.h"
#include "history_windows/capture_history_sheet_parts.h"
#include "tools/conversion/views/recent_capture_screenshot_convert_sheet.h"

namespace RecentCaptureConvertSheetContents {

void registerContents(RecentCaptureConvertSheetServices services) {
  GuideWindowController::registerContentFactory(
      GuideWindowID::captureConvertRecording, [services](GuideWindowID, GuideWindowSession& session) -> QWidget* {
        const LogManager::LogEvent* event = session.payload() ? session.payload()->logEvent() : nullptr;
        if (!event) return nullptr;
        return new RecentCaptureRecordingConvertSheet(*event, CaptureHistorySheetParts::recordingTint(), services);
      });
  GuideWindowController::registerContentFactory(
      GuideWindowID::captureConvertScreenshot, [services](GuideWindowID, GuideWindowSession& session) -> QWidget* {
        const LogManager::LogEvent* event = session.payload() ? session.payload()->logEvent() : nullptr;
        if (!event) return nullptr;
        return new RecentCaptureScreenshotConvertSheet(*event, CaptureHistorySheetParts::screenshotTint(), services);
      });
}

}  // namespace RecentCaptureConvertSheetContents
