#include "web/capture/views/web_capture_history_convert_sheet.h"

#include "guide_windows/model/guide_window_id.h"
#include "web/capture/views/web_capture_history_sheet_subject.h"

namespace {

RecentCaptureScreenshotConvertSheet::Wording webCaptureConvertWording() {
  RecentCaptureScreenshotConvertSheet::Wording wording;
  wording.windowID = GuideWindowID::webCaptureConvert;
  wording.aboutIcon = QStringLiteral("globe");
  wording.about = QStringLiteral(
      "Output is saved in the \u201CQuillora Converted\u201D folder under your recordings & screenshots save "
      "location. Web captures can be re-encoded as PNG, JPEG, TIFF, HEIC, AVIF (.avif), BMP, or WebP (via cwebp) when "
      "available on this computer.");
  wording.untrackedMessage = QStringLiteral("This file is no longer tracked as a web capture in capture history.");
  wording.diagnosticsDetail = QStringLiteral("single web capture convert sheet format=");
  wording.diagnosticsSubsystem = QStringLiteral("single.convert.web");
  wording.successEnd = QStringLiteral("single web convert success");
  wording.failureEnd = QStringLiteral("single web convert failed");
  return wording;
}

}  // namespace

WebCaptureHistoryConvertSheet::WebCaptureHistoryConvertSheet(const WebCaptureHistoryStore::Entry& entry,
                                                             WebCaptureHistoryStore& historyStore,
                                                             RecentCaptureConvertSheetServices services,
                                                             QWidget* parent)
    : RecentCaptureScreenshotConvertSheet(WebCaptureHistorySheetSubject::make(entry, historyStore),
                                          WebCaptureHistorySheetSubject::accentColor(), webCaptureConvertWording(),
                                          std::move(services), parent) {
  setObjectName(QStringLiteral("webCaptureHistoryConvertSheet"));
}
