#pragma once

#include "history_windows/capture_history_sheet_subject.h"
#include "history/web_capture_history_store.h"

#include <QColor>

// The web-capture library's sheets are the capture history's sheets over a saved web capture:
// its subject reaches the web-capture history store, and its accent is teal.
namespace WebCaptureHistorySheetSubject {

// Teal through the colour-vision mapping.
QColor accentColor();
// The entry of `store` (which outlives the sheets built on it) as a sheet subject.
CaptureHistorySheetSubject make(const WebCaptureHistoryStore::Entry& entry, WebCaptureHistoryStore& store);

}  // namespace WebCaptureHistorySheetSubject
